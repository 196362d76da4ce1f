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
    // How many of the next `wanted` bytes of the connection can be written straight into
    // the body: a body framed by its length takes what it still lacks, one that runs to
    // the close takes all while they stay under the cap. 0 when they must go through feed().
    qsizetype roomFor(qsizetype wanted) const;
    // Room for count bytes (at most roomFor()) at the body's end, to be written by the
    // caller; then keep() says how many of them came.
    char* openRoom(qsizetype count);
    void keep(qsizetype received);
    QByteArray takeBody();
    const QString& failure() const { return failure_; }
    bool overCap() const { return overCap_; }

private:
    enum class ChunkPart { SizeLine, Data, DataEnd, Trailer };

    bool take(QByteArrayView data);
    void makeRoom(qsizetype count);
    bool feedChunks(QByteArrayView data);
    bool chunkLine(QByteArrayView line);
    bool fail(QString reason);

    BodyFraming framing_;
    qint64 remaining_; // of the length or of the current chunk
    qsizetype maxBytes_;
    ChunkPart chunkPart_ = ChunkPart::SizeLine;
    QByteArray line_; // an unfinished chunk line
    QByteArray body_;
    qsizetype roomAt_ = 0; // where the open room starts
    bool done_ = false;
    bool overCap_ = false;
    QString failure_;
};

} // namespace marovia::net::detail
