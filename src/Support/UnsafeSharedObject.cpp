#include "Support/UnsafeSharedObject.h"

#include "Tools/Abort.h"

namespace Velmo::Support
{
UnsafeSharedObject::~UnsafeSharedObject()
{
    VELMO_ASSERT(!m_refCount);
}
} // namespace Velmo::Support
