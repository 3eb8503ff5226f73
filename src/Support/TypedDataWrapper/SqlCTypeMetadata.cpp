#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include "Support/Exceptions/SupportException.h"
#include "Tools/Trace.h"

#include <sqlext.h>

namespace Velmo::Support
{
void SqlCTypeMetadata::CheckValidity() const
{
    if (m_cType == SQL_C_NUMERIC && m_precision < 0)
        VELMO_THROW(BadPrecisionException(VE_ERR_PREC_LESS_THAN_ZERO));
}
} // namespace Velmo::Support
