/*
 * Walks a JSON text once and records where keys and elements start, the order of an object's keys
 * and the keys written twice. Scanner::run steps through the states of Next, carrying the path of
 * the coming value in valuePath. A stack of Frames holds the open objects and arrays, and an empty
 * stack after a value ends the walk. Syntax is not checked here, so the text must have passed the
 * parser first.
 */
#include "lookups/sources/jsonpositions.h"

#include <QSet>

#include <algorithm>

#include <vector>

namespace marovia::lookups {

QString childPath(const QString& parent, const QString& key)
{
    // A key that could be read as more of the path, or as none, is quoted.
    if (key.isEmpty() || key.contains(QLatin1Char('.')) || key.contains(QLatin1Char('['))
        || key.contains(QLatin1Char(']')) || key.contains(QLatin1Char('"'))) {
        QString quoted = key;
        quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
        return parent + QStringLiteral("[\"") + quoted + QStringLiteral("\"]");
    }
    return parent.isEmpty() ? key : parent + QLatin1Char('.') + key;
}

QString elementPath(const QString& parent, qsizetype index)
{
    return parent + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

int JsonPositions::lineOf(QString path) const
{
    for (;;) {
        const auto found = lines.constFind(path);
        if (found != lines.cend())
            return *found;
        // Cutting at the last dot or bracket climbs one level: "a.b[2]" falls back to "a.b", then
        // "a". A dot inside a quoted key only costs an extra miss, as a["x.y"] passes through a["x
        // on its way to a.
        const qsizetype cut
            = std::max(path.lastIndexOf(QLatin1Char('.')), path.lastIndexOf(QLatin1Char('[')));
        if (cut <= 0)
            return 1;
        path.truncate(cut);
    }
}

int lineAtOffset(QByteArrayView text, qsizetype offset)
{
    return 1 + int(text.first(std::clamp<qsizetype>(offset, 0, text.size())).count('\n'));
}

namespace {

class Scanner {
public:
    explicit Scanner(QByteArrayView text)
        : text_(text)
    {
    }

    JsonPositions run();

private:
    // One open object or array. index is the element last started; keys holds what this object has
    // shown so far, so the same key in another object is no duplicate.
    struct Frame {
        bool object;
        QString path;
        qsizetype index = 0;
        QSet<QString> keys {};
    };
    // What the walk expects next. AfterOpen is a state of its own because an empty object or array
    // has neither key nor value.
    enum class Next { Value, AfterOpen, Key, AfterValue };

    // Gives a null character past the end, so callers can compare without a bounds check.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skipBlanks();
    QString readString(); // at the opening quote; unescaped
    void skipScalar();
    Next startValue(const QString& path);
    Next afterOpen(QString& valuePath);
    void readKey(QString& valuePath);
    Next afterValue(QString& valuePath);

    QByteArrayView text_;
    qsizetype at_ = 0;
    int line_ = 1;
    std::vector<Frame> stack_;
    JsonPositions positions_;
};

void Scanner::skipBlanks()
{
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c == '\n')
            ++line_;
        else if (c != ' ' && c != '\t' && c != '\r')
            return;
        ++at_;
    }
}

QString Scanner::readString()
{
    ++at_;
    QByteArray utf8;
    QString result;
    // Plain bytes gather in utf8 and are decoded together, since a multi-byte character decoded in
    // pieces would be lost. Flushing before a character is appended directly to result keeps the
    // two in order.
    const auto flush = [&] {
        result += QString::fromUtf8(utf8);
        utf8.clear();
    };
    while (at_ < text_.size() && text_[at_] != '"') {
        const char c = text_[at_++];
        if (c != '\\') {
            utf8 += c;
            continue;
        }
        const char escaped = peek();
        ++at_;
        switch (escaped) {
        case 'b':
            utf8 += '\b';
            break;
        case 'f':
            utf8 += '\f';
            break;
        case 'n':
            utf8 += '\n';
            break;
        case 'r':
            utf8 += '\r';
            break;
        case 't':
            utf8 += '\t';
            break;
        case 'u': {
            // Four hex digits: the parser accepted the text.
            const qsizetype digits = std::clamp<qsizetype>(text_.size() - at_, 0, 4);
            const ushort unit = QByteArray(text_.data() + at_, digits).toUShort(nullptr, 16);
            at_ += 4;
            flush();
            result += QChar(char16_t(unit));
            break;
        }
        default:
            // The parser lets any other escaped byte stand for itself, as a Latin-1 character.
            flush();
            result += QChar(char16_t(static_cast<unsigned char>(escaped)));
        }
    }
    ++at_;
    flush();
    return result;
}

// Stops at the delimiter without consuming it, because afterValue decides by that character.
void Scanner::skipScalar()
{
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c == ',' || c == ']' || c == '}' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
            return;
        ++at_;
    }
}

Scanner::Next Scanner::startValue(const QString& path)
{
    skipBlanks();
    // A key's value is placed on the key's line; an element where it starts.
    if (!positions_.lines.contains(path))
        positions_.lines.insert(path, line_);
    const char c = peek();
    if (c == '{' || c == '[') {
        ++at_;
        stack_.push_back({ c == '{', path });
        if (c == '{')
            positions_.keyOrder.insert(path, {});
        return Next::AfterOpen;
    }
    if (c == '"')
        readString();
    else
        skipScalar();
    return Next::AfterValue;
}

Scanner::Next Scanner::afterOpen(QString& valuePath)
{
    skipBlanks();
    if (peek() == '}' || peek() == ']') {
        ++at_;
        stack_.pop_back();
        return Next::AfterValue;
    }
    if (stack_.back().object)
        return Next::Key;
    valuePath = elementPath(stack_.back().path, 0);
    return Next::Value;
}

void Scanner::readKey(QString& valuePath)
{
    skipBlanks();
    Frame& frame = stack_.back();
    // Taken before the key and colon are passed, as the value may start on a later line.
    const int line = line_;
    const QString key = readString();
    valuePath = childPath(frame.path, key);
    // A repeated key keeps its first line and its one place in keyOrder; its value is still walked
    // under the same path.
    if (frame.keys.contains(key)) {
        positions_.duplicates.append({ valuePath, line });
    } else {
        frame.keys.insert(key);
        positions_.lines.insert(valuePath, line);
        positions_.keyOrder[frame.path].append(key);
    }
    skipBlanks();
    ++at_; // the colon
}

Scanner::Next Scanner::afterValue(QString& valuePath)
{
    // Closes as many levels as end here: after the 1 in {"a":[1]} the loop pops the array, then
    // the object, and the empty stack makes run return.
    while (!stack_.empty()) {
        skipBlanks();
        const char c = peek();
        ++at_;
        Frame& frame = stack_.back();
        if (c == ',') {
            if (frame.object)
                return Next::Key;
            // afterOpen gave the first element index 0, so the first comma leads to 1.
            valuePath = elementPath(frame.path, ++frame.index);
            return Next::Value;
        }
        stack_.pop_back(); // the closing brace or bracket
    }
    return Next::AfterValue;
}

JsonPositions Scanner::run()
{
    // The parser takes a leading byte-order mark as blank; so does the walk.
    if (text_.startsWith("\xEF\xBB\xBF"))
        at_ = 3;
    QString valuePath;
    Next next = Next::Value;
    while (at_ < text_.size()) {
        switch (next) {
        case Next::Value:
            next = startValue(valuePath);
            break;
        case Next::AfterOpen:
            next = afterOpen(valuePath);
            break;
        case Next::Key:
            readKey(valuePath);
            next = Next::Value;
            break;
        case Next::AfterValue:
            next = afterValue(valuePath);
            if (stack_.empty())
                return positions_;
            break;
        }
    }
    return positions_;
}

} // namespace

JsonPositions scanJsonPositions(QByteArrayView text)
{
    return Scanner(text).run();
}

} // namespace marovia::lookups
