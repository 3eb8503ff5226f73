#pragma once
// What the connected server can do, as far as the driver needs to know: which types it takes in literals and
// reports in type information, how it describes statements, whether PREPARE and DESCRIBE INPUT/OUTPUT work,
// and whether prepared statements travel in the request body. Most flags follow from the server's version
// and edition (UpdateFromServerVersion); connection settings may override four of them; the two prepare
// flags may be learnt by a probe on first need.
//
// The prepare flags are read under the connection's capabilities lock, which the probe holds; every other
// flag is written only while connecting, before statements exist.

#include "API/PRDeadline.h"

#include <cstdint>
#include <mutex>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::Ravori
{
class PRCancelFlag;
class PRConnection;
class ZeduzoDOV;
struct PRConnectionSettings;

// The server's edition as its version text shows it.
enum ServerEdition : std::int32_t
{
    Community = 0,
    Enterprise = 1,
    Foundation = 3
};

class PRServerCapabilities
{
  public:
    // The lock is the connection's and must outlive this record and its copies.
    explicit PRServerCapabilities(std::mutex* in_capabilitiesLock);

    bool IsUpdateDescribedAsRows() const noexcept { return m_isUpdateDescribedAsRows; }
    bool IsCharSupported() const noexcept { return m_isCharSupported; }
    bool IsDecimalSupported() const noexcept { return m_isDecimalSupported; }
    bool IsRealNamedFloat() const noexcept { return m_isRealNamedFloat; }
    bool IsIntegerSupported() const noexcept { return m_isIntegerSupported; }
    bool IsPreparedStatementInBody() const noexcept { return m_isPreparedStatementInBody; }
    bool IsRealSupported() const noexcept { return m_isRealSupported; }
    bool IsTinyintSmallintSupported() const noexcept { return m_isTinyintSmallintSupported; }
    bool IsCharCastSkipped() const noexcept { return m_isCharCastSkipped; }

    // Under the capabilities lock.
    bool IsPrepareSupported() const;
    bool IsDescribeInputOutputSupported() const;
    bool IsPrepareSupportKnown() const;

    // The version rule: every version-dependent flag from the major and minor number and the edition.
    void UpdateFromServerVersion(std::uint32_t in_major, std::uint32_t in_minor, ServerEdition in_edition);

    // The connection settings' overrides; none takes the lock (the connect runs alone).
    void SetCharSupported(bool in_value) noexcept { m_isCharSupported = in_value; }
    void SetRealSupported(bool in_value) noexcept { m_isRealSupported = in_value; }
    void SetDescribeInputOutputSupported(bool in_value) noexcept
    {
        m_isDescribeInputOutputSupported = in_value;
    }
    // Only whether the prepare flags are settled: whether prepared statements travel in the request body is
    // the version rule's alone (a stock server reads a body-mode EXECUTE as SQL text).
    void SetPrepareSupportKnown(bool in_value) noexcept { m_isPrepareSupportKnown = in_value; }
    // Learns once, while prepare support is not known, whether the server takes PREPARE and DESCRIBE OUTPUT:
    // runs "PREPARE prepare_test_stmt FROM SELECT 1", then its DESCRIBE OUTPUT, and deallocates it. A server
    // error or an answer that is not JSON clears the flags it concerns; failures of the client itself are
    // thrown, and the next call probes again. Holds the capabilities lock throughout.
    // Its requests wait within the cancel flag and the deadline of the call it runs for.
    void DetectPrepareSupport(ZeduzoDOV& io_client, Support::ILogger* in_log, PRConnection& io_connection,
                              PRConnectionSettings& io_settings, const PRCancelFlag* in_cancel = nullptr,
                              const PRDeadline& in_deadline = {});

    std::mutex* GetCapabilitiesLock() const noexcept { return m_capabilitiesLock; }

  private:
    std::mutex* m_capabilitiesLock;
    bool m_isUpdateDescribedAsRows = true;
    bool m_isPrepareSupportKnown = false;
    bool m_isCharSupported = true;
    bool m_isDecimalSupported = true;
    bool m_isDescribeInputOutputSupported = true;
    bool m_isRealNamedFloat = false;
    bool m_isIntegerSupported = true;
    bool m_isPrepareSupported = true;
    bool m_isPreparedStatementInBody = false;
    bool m_isRealSupported = true;
    bool m_isTinyintSmallintSupported = false;
    bool m_isCharCastSkipped = false;
};
} // namespace Velmo::Ravori
