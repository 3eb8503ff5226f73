#pragma once
// What the wide asynchronous tasks own: copies of their input text, taken when the call starts so that the
// application's buffers are not read afterwards, and output buffers of their own, copied into the
// application's buffers by the call that collects the task.

#include "ODBC/ODBCHeaders.h"
#include "Support/ArrayHolder.h"

namespace Velmo::ODBC
{
class DiagManager;

// A copy of Driver Manager text.
class TaskInputText
{
  public:
    // Copies the text (in_length characters or SQL_NTS; a null text stays null) and points io_text and
    // io_length at the copy.
    void Take(SQLWCHAR*& io_text, SQLSMALLINT& io_length);
    void Take(SQLWCHAR*& io_text, SQLINTEGER& io_length);

  private:
    SQLINTEGER Copy(SQLWCHAR*& io_text, SQLINTEGER in_length);

    Support::ArrayHolder<unsigned char> m_copy;
};

// The output text of a task: a buffer of the capacity the application gave when the call started.
class TaskOutputText
{
  public:
    // Points io_target at a buffer of in_bufferLength (characters, or bytes with in_isLengthInBytes) when
    // the application gave a buffer. Negative lengths were refused before.
    void Take(SQLPOINTER& io_target, SQLINTEGER in_bufferLength, bool in_isLengthInBytes);

    // Copies the text the task received (in_fullLength is the length the operation reported) into the
    // collecting call's buffer, cut to whole code units with a terminator. Returns whether it was cut.
    bool CopyTo(SQLPOINTER out_target, SQLINTEGER in_targetLength, SQLINTEGER in_fullLength) const;

    // 01004 "StrRightTruncWarn" when the collecting call's buffer is smaller than the first call's and the
    // text was cut; SQL_SUCCESS then becomes SQL_SUCCESS_WITH_INFO.
    static SQLRETURN WarnIfCutShorter(DiagManager& io_diagnostics, bool in_isCut, SQLINTEGER in_firstLength,
                                      SQLINTEGER in_thisLength, SQLRETURN in_result);

  private:
    Support::ArrayHolder<unsigned char> m_buffer;
    SQLINTEGER m_capacity = 0;
    bool m_isLengthInBytes = false;
};
} // namespace Velmo::ODBC
