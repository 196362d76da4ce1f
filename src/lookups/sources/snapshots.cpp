/*
 * Stores answers as gzip files, reads them back and deletes the expired ones. keep first clears
 * out old files, then gzipFile assembles header, comment, deflate data and trailer, and the file
 * name carries the time. parseGzip takes the same layout apart and accepts a body only if its
 * size, CRC-32 and SHA-256 agree. The store's kept_ list mirrors the folder in time order: prune
 * fills it from disk, keep adds to it and removeExpired takes from its front. The first keep scans
 * the folder if prune has not run yet.
 */
#include "lookups/sources/snapshots.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <array>

namespace marovia::lookups {
namespace {

// A file name: the answer's UTC time, which sorts the folder by age, and a hash of what was
// kept, so no site name or address ever reaches the name.
const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmsszzz");
const QString kSuffix = QStringLiteral(".html.gz");
// Must match the names keep builds: 8 date digits, 9 time digits down to milliseconds, then 24 hex
// digits. A file that doesn't match is neither listed nor deleted.
const QRegularExpression kNamePattern(QStringLiteral("^(\\d{8}-\\d{9})-[0-9a-f]{24}\\.html\\.gz$"));
// First line of the comment, by which parseGzip knows its own files. Changing it makes the
// snapshots already stored unreadable.
constexpr char kMark[] = "marovia snapshot 1";

// In the file the optional fields follow in the order extra, name, comment, header CRC, whatever
// the bit values suggest; parseGzip depends on that order.
constexpr quint8 kGzipFlagExtra = 0x04;
constexpr quint8 kGzipFlagName = 0x08;
constexpr quint8 kGzipFlagComment = 0x10;
constexpr quint8 kGzipFlagHeaderCrc = 0x02;

// The checksum in gzip's trailer. The table is built once, on the first call. Empty input gives 0,
// which is what an empty snapshot stores.
quint32 crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xFFFFFFFFU;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFFU] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFU;
}

// The checksum that ends a zlib stream. `a` starts at 1, so empty input gives 1, and the single
// byte 97 gives 98 in both halves, 0x00620062. Reducing at each byte keeps the sums from
// overflowing.
quint32 adler32(const QByteArray& bytes)
{
    quint32 a = 1;
    quint32 b = 0;
    for (const char byte : bytes) {
        a = (a + quint8(byte)) % 65521U;
        b = (b + a) % 65521U;
    }
    return (b << 16) | a;
}

// For gzip's own numbers: 0x12345678 is written as 78 56 34 12.
void appendLittleEndian(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFFU));
}

// For the length qCompress puts in front and for zlib's Adler-32, both of which have the high byte
// first.
void appendBigEndian(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFFU));
}

// The caller must make sure four bytes are there; parseGzip's minimum size does so for both
// trailer fields.
quint32 littleEndianAt(const QByteArray& bytes, qsizetype at)
{
    quint32 value = 0;
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | quint8(bytes[at + k]);
    return value;
}

QByteArray hexSha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Converted to UTC with milliseconds, so neither the comment nor the hash in the file name depends
// on the local zone.
QByteArray timeText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs).toLatin1();
}

// The comment holds only ASCII, as gzip's Latin-1 header wants: the address is percent-encoded.
QByteArray comment(const Snapshot& snapshot, quint32 bodyAdler)
{
    // One "key: value" line each, as parseGzip splits them. The Adler-32 is stored because gzip's
    // trailer lacks it and qUncompress needs it to accept the stream again.
    return QByteArray(kMark) + "\naddress: " + QUrl(snapshot.address).toEncoded()
        + "\ntime: " + timeText(snapshot.time) + "\nsha256: " + snapshot.sha256
        + "\nadler32: " + QByteArray::number(bodyAdler, 16) + '\n';
}

// qCompress gives a length, a zlib stream's two header bytes, the deflate data and the
// Adler-32 of the input; gzip wants the deflate data alone.
QByteArray rawDeflate(const QByteArray& body)
{
    // For empty input qCompress yields no zlib stream to cut, so the block is written by hand.
    if (body.isEmpty())
        return QByteArray("\x03\x00", 2); // one final empty block
    const QByteArray zlib = qCompress(body);
    // Skips 4 length and 2 header bytes in front and drops 4 checksum bytes at the end: 110 bytes
    // leave 100.
    return zlib.mid(6, zlib.size() - 10);
}

QByteArray gzipFile(const Snapshot& snapshot)
{
    QByteArray out("\x1f\x8b\x08", 3);
    out.append(char(kGzipFlagComment));
    // Times before 1970 become 0, which gzip takes as no time stamp.
    appendLittleEndian(out, quint32(qMax<qint64>(0, snapshot.time.toSecsSinceEpoch())));
    out.append('\0');
    out.append('\xff'); // operating system unknown
    out.append(comment(snapshot, adler32(snapshot.body)));
    out.append('\0');
    out.append(rawDeflate(snapshot.body));
    // The trailer is CRC-32 first, then size; parseGzip reads them at 8 and 4 bytes from the end.
    appendLittleEndian(out, crc32(snapshot.body));
    appendLittleEndian(out, quint32(snapshot.body.size()));
    return out;
}

// The place after a zero-terminated header field at `at`, or -1.
qsizetype afterZero(const QByteArray& bytes, qsizetype at)
{
    const qsizetype zero = bytes.indexOf('\0', at);
    return zero < 0 ? -1 : zero + 1;
}

std::optional<Snapshot> parseGzip(const QByteArray& bytes)
{
    // 18 bytes are the fixed 10-byte header plus the 8-byte trailer, the least a gzip file can
    // have.
    if (bytes.size() < 18 || !bytes.startsWith("\x1f\x8b\x08"))
        return std::nullopt;
    const auto flags = quint8(bytes[3]);
    qsizetype at = 10;
    if (flags & kGzipFlagExtra) {
        if (at + 2 > bytes.size())
            return std::nullopt;
        // Two length bytes, low byte first, then that many bytes. A length running past the end is
        // caught later, when no zero is found for the comment.
        at += 2 + (quint8(bytes[at]) | (qsizetype(quint8(bytes[at + 1])) << 8));
    }
    if ((flags & kGzipFlagName) && (at = afterZero(bytes, at)) < 0)
        return std::nullopt;
    if (!(flags & kGzipFlagComment))
        return std::nullopt;
    const qsizetype commentStart = at;
    if ((at = afterZero(bytes, at)) < 0)
        return std::nullopt;
    const QByteArray commentText = bytes.mid(commentStart, at - commentStart - 1);
    // Skips the two bytes of the header checksum without comparing them.
    if (flags & kGzipFlagHeaderCrc)
        at += 2;
    // The trailer must still fit after the header, or the length of the deflate data below would
    // be negative.
    if (at + 8 > bytes.size())
        return std::nullopt;

    const QList<QByteArray> lines = commentText.split('\n');
    if (lines.isEmpty() || lines.first() != kMark)
        return std::nullopt;
    Snapshot snapshot;
    std::optional<quint32> bodyAdler;
    for (const QByteArray& line : lines) {
        // Splits at the first ": ", so a value may contain another. The mark line has none and is
        // skipped, as are unknown keys.
        const qsizetype colon = line.indexOf(": ");
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        const QByteArray value = line.mid(colon + 2);
        if (key == "address")
            snapshot.address = QUrl::fromEncoded(value).toString();
        else if (key == "time")
            snapshot.time = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
        else if (key == "sha256")
            snapshot.sha256 = value;
        else if (key == "adler32") {
            bool ok = false;
            bodyAdler = value.toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
        }
    }
    if (!bodyAdler || !snapshot.time.isValid())
        return std::nullopt;

    // Rebuilds what qUncompress expects: big-endian length, zlib header, deflate data and the
    // Adler-32 from the comment, reversing rawDeflate.
    const quint32 size = littleEndianAt(bytes, bytes.size() - 4);
    QByteArray zlib;
    appendBigEndian(zlib, size);
    zlib.append("\x78\x9c", 2);
    zlib.append(bytes.mid(at, bytes.size() - 8 - at));
    appendBigEndian(zlib, *bodyAdler);
    snapshot.body = size == 0 ? QByteArray() : qUncompress(zlib);
    // A failed qUncompress returns an empty array, so its size differs from the non-zero one
    // stored and the file is refused.
    if (quint32(snapshot.body.size()) != size
        || crc32(snapshot.body) != littleEndianAt(bytes, bytes.size() - 8)
        || hexSha256(snapshot.body) != snapshot.sha256)
        return std::nullopt;
    return snapshot;
}

// None means the file could not be opened; an empty file gives an empty array.
std::optional<QByteArray> fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

SnapshotStore::SnapshotStore(QString folder, std::function<QDateTime()> now)
    : folder_(std::move(folder))
    , now_(std::move(now))
{
}

QString SnapshotStore::folderIn(const data::DataFolder& dataFolder)
{
    return dataFolder.folderPath() + QStringLiteral("/snapshots");
}

void SnapshotStore::keep(const QString& address, const QDateTime& time, const QByteArray& body)
{
    // Only the first call reads the folder; afterwards the list in memory is enough to find what
    // expired.
    if (!scanned_)
        prune();
    else
        removeExpired(now_());
    Snapshot snapshot { address, time, hexSha256(body), body };
    // Two answers arriving in the same millisecond get different names unless address and body are
    // the same too.
    const QByteArray identity = hexSha256(address.toUtf8() + '\n' + timeText(time) + '\n' + snapshot.sha256);
    const QString name = time.toUTC().toString(kTimeFormat) + QLatin1Char('-')
        + QString::fromLatin1(identity.left(24)) + kSuffix;
    if (!QDir().mkpath(folder_))
        return;
    // Writes to a temporary file until commit, so a half-written snapshot never appears under its
    // name. A failed write makes commit fail, which is why write's result isn't checked here.
    QSaveFile file(folder_ + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(gzipFile(snapshot));
    if (!file.commit())
        return;
    const std::pair<qint64, QString> entry { time.toMSecsSinceEpoch(), name };
    // Inserted by time, not appended, since removeExpired stops at the first entry that is recent
    // enough.
    kept_.insert(std::upper_bound(kept_.begin(), kept_.end(), entry), entry);
}

void SnapshotStore::prune()
{
    kept_.clear();
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({ QStringLiteral("*") + kSuffix }, QDir::Files)) {
        const QRegularExpressionMatch match = kNamePattern.match(name);
        if (!match.hasMatch())
            continue;
        QDateTime time = QDateTime::fromString(match.captured(1), kTimeFormat);
        // The parsed figures are taken as local time; this relabels them as UTC without shifting
        // the clock reading.
        time.setTimeZone(QTimeZone::utc());
        if (time.isValid())
            kept_.emplace_back(time.toMSecsSinceEpoch(), name);
    }
    std::sort(kept_.begin(), kept_.end());
    scanned_ = true;
    removeExpired(now_());
}

void SnapshotStore::removeExpired(const QDateTime& now)
{
    const qint64 cutoff = now.addDays(-kKeptDays).toMSecsSinceEpoch();
    // Relies on ascending order. A file exactly 30 days old stays. The entry goes even if the file
    // can't be deleted, and the next prune finds it again.
    while (!kept_.empty() && kept_.front().first < cutoff) {
        QFile::remove(folder_ + QLatin1Char('/') + kept_.front().second);
        kept_.pop_front();
    }
}

// Reads the folder afresh rather than kept_. Sorting by name is sorting by time, because names
// start with a fixed-width UTC time. Every body is held in memory at once.
QList<Snapshot> SnapshotStore::list() const
{
    QList<Snapshot> kept;
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({ QStringLiteral("*") + kSuffix }, QDir::Files, QDir::Name)) {
        if (!kNamePattern.match(name).hasMatch())
            continue;
        if (std::optional<Snapshot> snapshot = read(dir.filePath(name)))
            kept << *std::move(snapshot);
    }
    return kept;
}

std::optional<Snapshot> SnapshotStore::read(const QString& path)
{
    const std::optional<QByteArray> bytes = fileBytes(path);
    return bytes ? parseGzip(*bytes) : std::nullopt;
}

std::optional<QByteArray> SnapshotStore::readPage(const QString& path)
{
    std::optional<QByteArray> bytes = fileBytes(path);
    if (!bytes)
        return std::nullopt;
    // A snapshot that fails parseGzip's checks also falls through and comes back as its raw gzip
    // bytes.
    if (std::optional<Snapshot> snapshot = parseGzip(*bytes))
        return snapshot->body;
    return bytes;
}

// The callback holds the bare pointer, so the store must outlive it. The empty function returned
// for null tests false, which Run::ask takes as no keeper.
KeepAnswer keepAnswerInto(SnapshotStore* store)
{
    if (!store)
        return {};
    return [store](const QString& address, const QDateTime& time, const QByteArray& body) {
        store->keep(address, time, body);
    };
}

} // namespace marovia::lookups
