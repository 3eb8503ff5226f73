#pragma once
// The frame of the call bodies that do not go through the task dispatch: the entry and exit trace lines, the
// handle lookup (SQL_INVALID_HANDLE, after the invalid-handle outputs are reset, when the maps do not hold
// the handle; SQL_ERROR with HY010 when the call's connection is ending), the start and end events of the
// data-source driver's event handler, and the catch ladder that reports every failure on the handle and
// returns SQL_ERROR.

#include "ODBC/CInterface/CInterfaceReporting.h"
#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/FPExceptionDisabler.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/Statement/Statement.h"
#include "Tools/Abort.h"

namespace Velmo::ODBC
{
inline void StartEvent(EventHandlerHelper& io_events, Environment& in_environment)
{
    io_events.StartEnvironmentFunction(in_environment.GetDSIEnvironment());
}

inline void StartEvent(EventHandlerHelper& io_events, Connection& in_connection)
{
    io_events.StartConnectionFunction(in_connection.GetDSIConnection());
}

inline void StartEvent(EventHandlerHelper& io_events, Statement& in_statement)
{
    io_events.StartStatementFunction(in_statement.GetDSIStatement());
}

// A descriptor's functions are announced as functions of the connection that owns it.
inline void StartEvent(EventHandlerHelper& io_events, Descriptor& in_descriptor)
{
    Connection* conn = in_descriptor.GetParentConnection();
    VELMO_ASSERT(conn);
    io_events.StartConnectionFunction(conn->GetDSIConnection());
}

// Runs in_body(H&) on the object of in_handle; in_onInvalidHandle() resets outputs for an unknown handle.
template <class H, class TBody, class TOnInvalid>
SQLRETURN RunHandleBody(const char* in_functionName, SQLUSMALLINT in_functionId, SQLHANDLE in_handle,
                        TOnInvalid&& in_onInvalidHandle, TBody&& in_body) noexcept
{
    // Counted on the lives of what could destroy the handle's object until it returns (HandleCall), its trace
    // lines and events included: no end destroys the object meanwhile, and none waits for the call.
    HandleCall<H> call(in_handle, in_functionName);
    ProfileLogger profile(in_functionName, call.GetLog());
    EventHandlerHelper events(in_functionId, call.GetEventHandler());
    H* object = call.Get();
    if (nullptr == object)
    {
        if (SQL_ERROR == call.GetFailure())
            return SQL_ERROR;
        in_onInvalidHandle();
        return SQL_INVALID_HANDLE;
    }
    try
    {
        StartEvent(events, *object);
        return in_body(*object);
    }
    catch (...)
    {
        LogODBCApiException<H>(in_handle, in_functionName);
        return SQL_ERROR;
    }
}

template <class H, class TBody>
SQLRETURN RunHandleBody(const char* in_functionName, SQLUSMALLINT in_functionId, SQLHANDLE in_handle,
                        TBody&& in_body) noexcept
{
    return RunHandleBody<H>(
        in_functionName, in_functionId, in_handle, [] {}, in_body);
}

// A cheap read of a connection, in the exported function itself: in_body(Connection&) when the call is
// admitted on its thread's call word (ConnectionRead), under the floating-point guard, in the frame of
// RunHandleBody (trace lines, events, the catch ladder); else in_otherwise(), the entry point's shell and
// body.
template <class TBody, class TOtherwise>
SQLRETURN RunConnectionRead(const char* in_functionName, SQLUSMALLINT in_functionId, SQLHANDLE in_handle,
                            TBody&& in_body, TOtherwise&& in_otherwise) noexcept
{
    const ConnectionRead read(in_handle);
    Connection* connection = read.Get();
    if (nullptr == connection)
        return in_otherwise();
    FPExceptionDisabler guard;
    ProfileLogger profile(in_functionName, read.GetLog());
    EventHandlerHelper events(in_functionId, read.GetEventHandler());
    try
    {
        StartEvent(events, *connection);
        return in_body(*connection);
    }
    catch (...)
    {
        LogODBCApiException<Connection>(in_handle, in_functionName);
        return SQL_ERROR;
    }
}

// Stores in_value where the application asked for an output, on the invalid-handle path.
template <class T> void ResetOutput(T* out_value, T in_value)
{
    if (nullptr != out_value)
        *out_value = in_value;
}
} // namespace Velmo::ODBC
