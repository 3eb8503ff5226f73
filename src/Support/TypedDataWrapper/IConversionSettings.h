#pragma once
// The conversion options a data source sets for its values. The DSI driver answers them for the
// process-wide factories, each DSI connection for its own; the converter builders read them.

namespace Velmo::Support
{
class IConversionSettings
{
  public:
    virtual ~IConversionSettings() = default;

    // Keep the leading zero of a numeric text below 1 ("0.5" rather than ".5").
    virtual bool IsKeepNumStringLeadingZero() = 0;
    // Drop trailing fractional zeros of a numeric text.
    virtual bool IsTruncateNumStringZero() = 0;
    // Pad the leading field of an interval text to its precision.
    virtual bool IsPadLeadingIntervalField() = 0;
    // Keep a zero fraction in timestamp texts.
    virtual bool IsKeepTimestampStringFractionZero() = 0;
    // Keep a zero fraction in time texts.
    virtual bool IsKeepTimeStringFractionZero() = 0;
};
} // namespace Velmo::Support
