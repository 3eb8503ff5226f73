#pragma once
// The base of every handle object (environment, connection, statement, descriptor): the handle value the
// application knows it by, the value of SQL_INVALID_HANDLE until the driver registers the object.

#include "ODBC/ODBCHeaders.h"

#include <cstdint>

namespace Velmo::ODBC
{
// The handle of an object that has none yet.
inline SQLHANDLE GetUnsetHandle()
{
    return reinterpret_cast<SQLHANDLE>(static_cast<std::intptr_t>(SQL_INVALID_HANDLE));
}

class ObjectWithHandle
{
  public:
    ObjectWithHandle() = default;
    virtual ~ObjectWithHandle();

    ObjectWithHandle(const ObjectWithHandle&) = delete;
    ObjectWithHandle& operator=(const ObjectWithHandle&) = delete;

    SQLHANDLE GetHandle() const { return m_handle; }

    // Stores the handle and calls OnHandleSet; the unset value is fatal.
    void SetHandle(SQLHANDLE in_handle);

  protected:
    // Called after every SetHandle; nothing by default.
    virtual void OnHandleSet();

  private:
    SQLHANDLE m_handle = GetUnsetHandle();
};
} // namespace Velmo::ODBC
