#pragma once
// Conversion settings a test sets field by field, standing in for the DSI driver or connection.

#include "Support/TypedDataWrapper/IConversionSettings.h"

namespace VelmoTest
{
class FakeConversionSettings : public Velmo::Support::IConversionSettings
{
  public:
    bool IsKeepNumStringLeadingZero() override { return m_keepNumStringLeadingZero; }
    bool IsTruncateNumStringZero() override { return m_truncateNumStringZero; }
    bool IsPadLeadingIntervalField() override { return m_padLeadingIntervalField; }
    bool IsKeepTimestampStringFractionZero() override { return m_keepTimestampStringFractionZero; }
    bool IsKeepTimeStringFractionZero() override { return m_keepTimeStringFractionZero; }

    bool m_keepNumStringLeadingZero = false;
    bool m_truncateNumStringZero = false;
    bool m_padLeadingIntervalField = false;
    bool m_keepTimestampStringFractionZero = false;
    bool m_keepTimeStringFractionZero = false;
};
} // namespace VelmoTest
