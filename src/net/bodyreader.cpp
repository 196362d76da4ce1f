/*
 * Collects a body under one of the framings and knows when it has ended. Bytes arrive in two ways:
 * through feed, which copies them and decodes chunks, or straight into the buffer through roomFor,
 * openRoom and keep, called in that order. Both ways share remaining_ and done_, so a caller may
 * switch between them from piece to piece. Chunks are read by a small state machine whose position
 * survives between calls, so a piece may end anywhere.
 */
#include "net/bodyreader.h"

#include <algorithm>

namespace marovia::net::detail {

namespace {

// Longer chunk-size or trailer lines are no honest answer's.
constexpr qsizetype kMaxChunkLineBytes = 8 * 1024;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

BodyReader::BodyReader(BodyFraming framing, qint64 length, qsizetype maxBytes)
    : framing_(framing)
    , remaining_(length)
    , maxBytes_(maxBytes)
{
    // The announced length comes from the other side, so the cap limits what is reserved for it.
    if (framing_ == BodyFraming::Length)
        body_.reserve(qsizetype(std::min<qint64>(length, maxBytes)));
    // A length of 0 is done at once; no byte will come to finish it.
    done_ = framing_ == BodyFraming::None || (framing_ == BodyFraming::Length && length == 0);
}

bool BodyReader::feed(QByteArrayView data)
{
    if (!failure_.isEmpty())
        return false;
    if (done_ || data.isEmpty())
        return true;
    switch (framing_) {
    case BodyFraming::None:
        return true;
    case BodyFraming::Length: {
        // Bytes beyond the announced length are left out of the body.
        const qsizetype part = qsizetype(std::min<qint64>(remaining_, data.size()));
        remaining_ -= part;
        done_ = remaining_ == 0;
        return take(data.first(part));
    }
    case BodyFraming::UntilClose:
        return take(data);
    case BodyFraming::Chunked:
        return feedChunks(data);
    }
    return true;
}

bool BodyReader::finishAtClose()
{
    if (!failure_.isEmpty())
        return false;
    // The close also ends a chunked body whose last chunk came without the final empty line.
    if (framing_ == BodyFraming::UntilClose
        || (framing_ == BodyFraming::Chunked && chunkPart_ == ChunkPart::Trailer))
        done_ = true;
    if (done_)
        return true;
    // For a length, remaining_ is what the body still lacks; in a chunked body it concerns one
    // chunk, so no total can be named.
    if (framing_ == BodyFraming::Length)
        return fail(QStringLiteral("answer cut short: %1 bytes of the body missing").arg(remaining_));
    return fail(QStringLiteral("answer cut short inside its chunks"));
}

bool BodyReader::take(QByteArrayView data)
{
    // Compared by subtraction, so that no sum of sizes can overflow.
    if (data.size() > maxBytes_ - body_.size()) {
        overCap_ = true;
        return fail(QStringLiteral("body over the size limit"));
    }
    makeRoom(data.size());
    body_.append(data);
    return true;
}

void BodyReader::makeRoom(qsizetype count)
{
    // A body of unknown length gets room up to the cap at once: the pages it does
    // not fill are never touched, and no growth copies what came before.
    if (body_.capacity() < body_.size() + count)
        body_.reserve(maxBytes_);
}

qsizetype BodyReader::roomFor(qsizetype wanted) const
{
    if (!failure_.isEmpty() || done_ || wanted <= 0)
        return 0;
    if (framing_ == BodyFraming::Length)
        return qsizetype(std::min<qint64>(remaining_, wanted));
    // When the wanted bytes might pass the cap the answer is 0, not a smaller part: they then go
    // through feed, where take reports the excess.
    if (framing_ == BodyFraming::UntilClose && wanted <= maxBytes_ - body_.size())
        return wanted;
    return 0;
}

char* BodyReader::openRoom(qsizetype count)
{
    makeRoom(count);
    roomAt_ = body_.size();
    // The body counts the open room as its own until keep() trims it, so keep() must follow even
    // when nothing came.
    body_.resize(roomAt_ + count);
    return body_.data() + roomAt_;
}

void BodyReader::keep(qsizetype received)
{
    // With 1000 bytes held, a room of 4096 and 300 received, the body shrinks from 5096 to 1300.
    body_.resize(roomAt_ + received);
    if (framing_ == BodyFraming::Length) {
        remaining_ -= received;
        done_ = remaining_ == 0;
    }
}

QByteArray BodyReader::takeBody()
{
    // Gives back the unused part of a reservation that may have been as large as the cap.
    if (body_.capacity() > body_.size())
        body_.squeeze();
    return std::move(body_);
}

// "5", "hello", an empty line, "0" and an empty line pass through SizeLine, Data, DataEnd,
// SizeLine and Trailer, and the last one sets done_.
bool BodyReader::feedChunks(QByteArrayView data)
{
    while (!data.isEmpty() && !done_) {
        if (chunkPart_ == ChunkPart::Data) {
            const qsizetype part = qsizetype(std::min<qint64>(remaining_, data.size()));
            // The cap applies to the sum of the chunks, checked as their data comes in.
            if (!take(data.first(part)))
                return false;
            data = data.sliced(part);
            remaining_ -= part;
            if (remaining_ == 0)
                chunkPart_ = ChunkPart::DataEnd;
            continue;
        }
        const qsizetype end = data.indexOf('\n');
        const QByteArrayView piece = end < 0 ? data : data.first(end + 1);
        // line_ still holds the start of an unfinished line, so the limit covers the line over all
        // its pieces.
        if (line_.size() + piece.size() > kMaxChunkLineBytes)
            return fail(QStringLiteral("chunk line too long"));
        line_.append(piece);
        data = data.sliced(piece.size());
        if (end < 0)
            break;
        if (!chunkLine(withoutLineEnd(line_)))
            return false;
        // Cleared only after a whole line; an unfinished one waits for the next piece.
        line_.clear();
    }
    return true;
}

bool BodyReader::chunkLine(QByteArrayView line)
{
    switch (chunkPart_) {
    case ChunkPart::SizeLine: {
        qint64 size = 0;
        qsizetype digits = 0;
        qsizetype significant = 0;
        for (; digits < line.size() && hexValue(line[digits]) >= 0; ++digits) {
            // Leading zeros say nothing of the size.
            if (size == 0 && hexValue(line[digits]) == 0)
                continue;
            // Fifteen hex digits are 60 bits and fit a qint64; a sixteenth could overflow it.
            if (++significant == 16)
                return fail(QStringLiteral("chunk too large"));
            // "1A" gives 1, then 1 * 16 + 10 = 26.
            size = size * 16 + hexValue(line[digits]);
        }
        // After the digits a chunk extension or blanks may follow; they are ignored.
        const QByteArrayView rest = line.sliced(digits);
        if (digits == 0
            || !(rest.isEmpty() || rest.front() == ';' || rest.front() == ' ' || rest.front() == '\t'))
            return fail(QStringLiteral("bad chunk size"));
        remaining_ = size;
        // Size 0 marks the last chunk and goes straight to the trailer, so Data starts with at
        // least one byte to take.
        chunkPart_ = size == 0 ? ChunkPart::Trailer : ChunkPart::Data;
        return true;
    }
    case ChunkPart::DataEnd:
        // The line after a chunk's data must be empty; anything else means size and data disagree.
        if (!line.isEmpty())
            return fail(QStringLiteral("chunk longer than its size"));
        chunkPart_ = ChunkPart::SizeLine;
        return true;
    case ChunkPart::Trailer:
        // Trailer fields are skipped, and the first empty line ends the body.
        done_ = line.isEmpty();
        return true;
    // Not reached from feedChunks, which handles data bytes before it looks for lines.
    case ChunkPart::Data:
        break;
    }
    return true;
}

bool BodyReader::fail(QString reason)
{
    // The first reason is kept. Callers must pass a text, since an empty failure_ means that
    // nothing failed.
    if (failure_.isEmpty())
        failure_ = std::move(reason);
    return false;
}

} // namespace marovia::net::detail
