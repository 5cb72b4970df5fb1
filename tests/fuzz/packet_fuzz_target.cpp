// Feeds arbitrary bytes through the packet splitter and the status report
// reader, as the serial line would: noise, broken packets and hostile values
// must never crash, hang or let the pending text grow past its limit.
//
// Input layout: byte 0 picks the axis settings (including the zero ones that
// make the conversions fail), byte 1 the chunk size, the rest is the stream.

#include "controller/packet_splitter.h"
#include "controller/status_reports.h"
#include "core/station_error.h"
#include "core/station_settings.h"
#include "core/trace_log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

StationSettings axisFor(std::uint8_t choice)
{
    StationSettings settings;
    settings.pulsesPerRevolution = (choice & 1) ? 4000 : (choice & 2) ? 1 : 0;
    settings.pinionTeeth = (choice & 4) ? 20 : (choice & 8) ? 1000 : 0;
    settings.pinionModule = (choice & 16) ? 2.0L : (choice & 32) ? 100.0L : 0.0L;
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const StationSettings settings = axisFor(data[0]);
    const std::size_t chunk = std::size_t(data[1] % 64) + 1;
    TraceLog trace;
    StatusReports reports(settings, trace);
    PacketSplitter splitter;

    for (std::size_t at = 2; at < size; at += chunk) {
        const std::size_t length = std::min(chunk, size - at);
        const QStringList packets =
            splitter.feed(QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(length)));
        if (splitter.pendingSize() >= PacketSplitter::PendingLimit)
            std::abort();
        for (const QString &packet : packets) {
            try {
                reports.readPacket(packet);
            } catch (const StationError &) {
                // Zero axis settings: the guard shows this; the next packet
                // must be handled as before.
            }
        }
    }
    return 0;
}
