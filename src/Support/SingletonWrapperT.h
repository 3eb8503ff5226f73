#pragma once
// Holder of a process-wide instance installed and removed explicitly at start-up and shut-down.

#include "Support/AutoPtr.h"
#include "Tools/Abort.h"

namespace Velmo::Support
{
// No lock of its own: installation and removal are serialised by the start-up code; reads are free.
template <class T> class SingletonWrapperT
{
  public:
    // The installed instance; fatal when nothing is installed.
    static T* GetInstance()
    {
        VELMO_ASSERT(s_instance);
        return s_instance;
    }

    static bool HasInstance() noexcept { return s_instance != nullptr; }

    // Installs in_instance (not null), deleting a different instance installed before.
    static void SetInstance(T* in_instance)
    {
        VELMO_ASSERT(in_instance);
        Replace(in_instance);
    }

    static void SetInstance(AutoPtr<T> in_instance)
    {
        VELMO_ASSERT(!in_instance.IsNull());
        Replace(in_instance.Detach());
    }

    // Deletes the installed instance, if any, and empties the slot.
    static void DeleteInstance()
    {
        T* previous = s_instance;
        s_instance = nullptr;
        delete previous;
    }

    // Empties the slot without deleting; returns what was installed.
    static T* DetachInstance() noexcept
    {
        T* previous = s_instance;
        s_instance = nullptr;
        return previous;
    }

  private:
    static void Replace(T* in_instance)
    {
        T* previous = s_instance;
        s_instance = in_instance;
        if (previous && previous != in_instance)
            delete previous;
    }

    static inline T* s_instance = nullptr;
};
} // namespace Velmo::Support
