#pragma once
// The part of the Trino connection's settings that changes while its statements run: what statements change
// of the session (catalog, schema, roles, session properties, the transaction) and what requests learn of the
// sign-in (the access token, the server's principal, the Kerberos probe).
//
// The state is an immutable record behind a shared pointer. A reader on any thread takes the pointer under
// the lock (Get) and reads that one record, consistent as a whole, for as long as it holds it; a writer
// replaces the record whole under the lock, from a copy it changed (Update). A replaced record is freed when
// its last reader lets go. No reference to a field of the current record is handed out, so there is no read
// that skips the lock.
//
// Lock order: the session lock is the innermost; nothing is called under it but the change a writer gives.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

namespace Velmo::Ravori
{
// The Kerberos probe of the first completed HTTP request.
enum PRKerberosProbe : std::int32_t
{
    PR_KERBEROS_NOT_PROBED = 0,
    PR_KERBEROS_NOT_ASKED = 1,
    PR_KERBEROS_REPORTED = 2,
    PR_KERBEROS_NOTHING_TO_REPORT = 3
};

struct PRSessionState
{
    std::string m_catalog;
    std::string m_schema;
    // Catalog -> role text as sent ("ALL", "NONE" or "ROLE%7B<role>%7D").
    std::map<std::string, std::string> m_roles;
    // SET SESSION values; the last value of a name wins.
    std::map<Support::velmo_wstring, Support::velmo_wstring> m_sessionProperties;
    std::string m_transactionId = "NONE";
    // The server lost the transaction the driver began, and the application has not ended it yet: a new
    // statement is not sent (it would run outside any transaction), see PRConnection::ForgetTransaction.
    bool m_isTransactionLost = false;
    std::string m_accessToken;
    Support::velmo_wstring m_serverSPN;
    std::int32_t m_kerberosProbe = PR_KERBEROS_NOT_PROBED;
    bool m_tokenNeedsCaching = false;
};

class PRSession
{
  public:
    PRSession();
    // A copy starts from the other's current record.
    PRSession(const PRSession& in_other);
    PRSession& operator=(const PRSession& in_other);

    // The current record; it stays as it is while held, whatever writers do meanwhile.
    std::shared_ptr<const PRSessionState> Get() const;

    // Runs the change on a copy of the current record, under the lock, and publishes the copy unless the
    // change answers false. Answers whether it published. The change must not take another lock.
    template <class Change> bool Update(Change&& in_change)
    {
        // The replaced record is let go after the lock, in case this was its last holder.
        std::shared_ptr<const PRSessionState> replaced;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto next = std::make_shared<PRSessionState>(*m_state);
            if constexpr (std::is_void_v<std::invoke_result_t<Change&, PRSessionState&>>)
                in_change(*next);
            else if (!in_change(*next))
                return false;
            replaced = std::exchange(m_state, std::move(next));
        }
        return true;
    }

  private:
    mutable std::mutex m_lock;
    std::shared_ptr<const PRSessionState> m_state;
};
} // namespace Velmo::Ravori
