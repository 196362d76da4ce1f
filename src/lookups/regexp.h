#pragma once
// The pattern matching service. A fresh matcher per operation: set Pattern,
// Execute a text, read Count and each Item's Value (the whole matched text).
//
// Answers the callers rely on: only the leftmost match is reported (Count is 0
// or 1); "." matches anything but LF; "^" and "$" only at the ends of the text;
// "\w" is ASCII; case-sensitive; "*?" is lazy and alternation leftmost-first.
// Matching takes time linear in the text.

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace re2 {
class RE2;
}

namespace marovia::lookups {

class RegExpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Match {
public:
    explicit Match(QString value)
        : value_(std::move(value))
    {
    }
    const QString& Value() const { return value_; }

private:
    QString value_;
};

class MatchCollection {
public:
    int Count() const { return int(matches_.size()); }
    const Match& Item(int index) const { return matches_.at(std::size_t(index)); }

private:
    friend class RegExp;
    std::vector<Match> matches_;
};

class RegExp {
public:
    RegExp();
    ~RegExp();
    RegExp(const RegExp&) = delete;
    RegExp& operator=(const RegExp&) = delete;

    // Raises RegExpError for an invalid pattern.
    void setPattern(const QString& pattern);
    const QString& Pattern() const { return pattern_; }

    // Raises RegExpError when no pattern is set.
    MatchCollection Execute(const QString& text) const;

private:
    QString pattern_;
    std::unique_ptr<re2::RE2> compiled_;
};

} // namespace marovia::lookups
