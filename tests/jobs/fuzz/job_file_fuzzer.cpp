// libFuzzer target over the job file parser; built and run by
// scripts/fuzz-jobfile.sh. Any input either parses into rows the import can
// write or fails with StationError; a crash, a sanitizer report or a broken
// invariant below is a fault.
#include "core/station_error.h"
#include "jobs/job_file.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkInvariants(const JobFile &job)
{
    for (qsizetype i = 0; i < job.positions.size(); ++i) {
        const JobPosition &position = job.positions.at(i);
        require(position.num == i + 1);
        require(position.axis.size() <= 1);
        require(position.stickerMark.size() <= 4);
        for (double k : position.k)
            require(std::isfinite(k));
    }
    int previous = -1;
    for (const JobLabel &label : job.labels) {
        require(label.positionIndex >= previous && label.positionIndex < job.positions.size());
        previous = label.positionIndex;
        for (const QString &field : label.fields)
            require(field.size() <= 32 && !field.contains(u'\''));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The check before an import must agree with the parse: the same
    // positions, or the same error.
    QString parseError;
    qsizetype positions = -1;
    try {
        const JobFile job = parseJobFile(QStringLiteral("240117.txt"), bytes);
        checkInvariants(job);
        positions = job.positions.size();
    } catch (const StationError &error) {
        parseError = error.message();
        require(parseError.startsWith(QStringLiteral("Файл задания 240117.txt, строка ")));
    }
    try {
        require(checkJobFile(QStringLiteral("240117.txt"), bytes) == positions);
    } catch (const StationError &error) {
        require(error.message() == parseError);
    }
    return 0;
}
