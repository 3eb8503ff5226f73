#pragma once
// The guard-byte sweep of a converter table: every cell offered for a probe's source, every probe value,
// every buffer length around what the value needs (none, 0, 1, 2, the length a large buffer reports and its
// neighbours, large), each into a 0xFF block between guard bytes. No byte outside the given length may
// change, none at all without a buffer, and a converter built for 100 bytes and then handed 8 writes
// nothing past 8. Works with the runner of either direction (BehaviourTable.h).

#include "Support/TypedDataWrapper/Converters/Harness/BehaviourTable.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

namespace ConverterTest
{
struct Probe
{
    const char* m_source; // a type name or an alias
    const char* m_value;
    const char* m_setup; // source-side setup tokens
};

struct SweepCount
{
    std::size_t m_conversions = 0;
    std::size_t m_failures = 0;
};

template <class Runner>
SweepCount SweepGuardBytes(Runner& io_runner, std::span<const Probe> in_probes,
                           std::span<const char* const> in_targetSetups)
{
    constexpr std::int32_t LARGE = 512;
    SweepCount count;
    const auto run = [&](const Probe& in_probe, TDWType in_source, TDWType in_target,
                         const std::string& in_setup, std::int32_t in_length)
    {
        const Outcome outcome = io_runner.Run(
            Case{in_source, in_probe.m_value, in_target, in_length, ParseSetup(in_setup)}, false);
        ++count.m_conversions;
        if (!outcome.m_damage.empty() && (++count.m_failures <= 20))
        {
            ADD_FAILURE() << NameOf(in_source) << " '" << in_probe.m_value << "' -> " << NameOf(in_target)
                          << " [" << in_setup << "] length "
                          << (NO_BUFFER == in_length ? std::string("none") : std::to_string(in_length))
                          << ": " << outcome.m_damage;
        }
        return outcome;
    };
    for (const Probe& probe : in_probes)
    {
        for (const TDWType source : ExpandTypeName(probe.m_source))
        {
            for (const TDWType target : io_runner.OfferedTargets(source))
            {
                for (const char* targetSetup : in_targetSetups)
                {
                    const std::string setup = std::string(probe.m_setup) + " " + targetSetup;
                    const std::int64_t needed = run(probe, source, target, setup, LARGE).m_length;
                    std::set<std::int32_t> lengths = {NO_BUFFER, 0, 1, 2, 3, LARGE};
                    if ((needed >= 0) && (needed < LARGE))
                    {
                        for (const std::int64_t near :
                             {needed - 1, needed, needed + 1, needed + 2, needed + 4})
                        {
                            if (near >= 0)
                                lengths.insert(static_cast<std::int32_t>(near));
                        }
                    }
                    for (const std::int32_t length : lengths)
                        run(probe, source, target, setup, length);
                    run(probe, source, target, setup + " build=100", 8);
                }
            }
        }
    }
    return count;
}
} // namespace ConverterTest
