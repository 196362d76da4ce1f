// The record-line splitter of the history window, and RunValues: what it writes it reads
// back unchanged.

#include "data/recordline.h"
#include "data/runvalues.h"
#include "fuzzcheck.h"

using namespace marovia;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(fuzz::bytesOf(data, size));
    const QStringList fields = data::splitRecordLine(line);
    const QString written = data::RunValues::parse(line).toLine();
    FUZZ_CHECK(data::RunValues::parse(written).toLine() == written);

    FUZZ_CHECK(fields.size() <= data::kRecordFieldCount);
    FUZZ_CHECK(fields.join(QLatin1Char(',')) == line);
    if (line.isEmpty()) {
        FUZZ_CHECK(fields.isEmpty());
        return 0;
    }
    const QStringList plain = line.split(QLatin1Char(','));
    if (plain.size() <= data::kRecordFieldCount) {
        FUZZ_CHECK(fields == plain);
        return 0;
    }
    // Only the Alexa rank (field 10) takes the surplus commas.
    FUZZ_CHECK(fields.size() == data::kRecordFieldCount);
    for (int k = 0; k < data::kRecordFieldCount; ++k) {
        if (k != 9)
            FUZZ_CHECK(!fields[k].contains(QLatin1Char(',')));
    }
    return 0;
}
