#pragma once
// Stream "conversion" that copies bytes unchanged: for equal encodings and for US-ASCII into an ASCII
// superset. Characters are not respected: one cut at the end of a target continues in the next.

#include "Support/PlatformAbstraction/AbstractWideStreamConverter.h"

namespace Velmo::Support
{
class WideStreamBlitter : public AbstractWideStreamConverter
{
  public:
    WideStreamBlitter(EncodingType in_sourceEnc, EncodingType in_targetEnc, bool in_nulTerminate);

  protected:
    void DoConvert() override;
    void DoConvertWithNul() override;

  private:
    void CopyStep(std::int64_t in_room);
};
} // namespace Velmo::Support
