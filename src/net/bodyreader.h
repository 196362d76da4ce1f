#pragma once
// The body of an answer as it arrives, framed as its head says: a length, chunks,
// or everything up to the end of the connection.

#include "net/responsehead.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace marovia::net::detail {

class BodyReader {
public:
    BodyReader(BodyFraming framing, qint64 length, qsizetype maxBytes);

    // Takes the next bytes of the connection; bytes after the body's end are ignored.
    // Returns false when the body cannot be read; failure() then says why.
    bool feed(QByteArrayView data);
    // The connection ended in order. Returns false when that cut the body short.
    bool finishAtClose();

    bool done() const { return done_; }
    QByteArray takeBody();
    const QString& failure() const { return failure_; }
    bool overCap() const { return overCap_; }

private:
    enum class ChunkPart { SizeLine, Data, DataEnd, Trailer };

    bool take(QByteArrayView data);
    bool feedChunks(QByteArrayView data);
    bool chunkLine(QByteArrayView line);
    bool fail(QString reason);

    BodyFraming framing_;
    qint64 remaining_; // of the length or of the current chunk
    qsizetype maxBytes_;
    ChunkPart chunkPart_ = ChunkPart::SizeLine;
    QByteArray line_; // an unfinished chunk line
    QByteArray body_;
    bool done_ = false;
    bool overCap_ = false;
    QString failure_;
};

} // namespace marovia::net::detail
