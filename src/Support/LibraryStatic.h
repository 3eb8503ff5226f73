#pragma once
// Process-wide objects of the library, made on first use and kept until the library is unloaded.
//
// They are never destroyed at process exit: a pool task still running, or a static destructor of the
// application that runs after the library's own, may still reach them while the process ends. When the
// library is unloaded with no work left, LibraryStaticSlot::ReleaseAll destroys every one made so far, the
// last made first, and empties each slot, so that loading and unloading the library leaves nothing behind
// and a later use makes the object again.
//
// A slot is a constant-initialised static with a trivial destructor: nothing about it runs at exit.

#include <atomic>

namespace Velmo::Support
{
class LibraryStaticSlot
{
  public:
    LibraryStaticSlot(const LibraryStaticSlot&) = delete;
    LibraryStaticSlot& operator=(const LibraryStaticSlot&) = delete;

    // Destroys the objects of every filled slot, the last filled first, and empties the slots; an object that
    // a destructor makes again on the way is destroyed too. Only when no other thread can use them: the
    // library's unload.
    static void ReleaseAll();

  protected:
    using Deleter = void (*)(void*);
    using Maker = void* (*)(LibraryStaticSlot&);

    constexpr explicit LibraryStaticSlot(Deleter in_deleter) : m_deleter(in_deleter) {}

    // The object of the slot, made by in_make unless made already. Objects are made one at a time under one
    // process-wide lock, which a maker may take again to make the objects it needs.
    void* GetOrMake(Maker in_make);

    std::atomic<void*> m_object{nullptr};

  private:
    Deleter m_deleter;
    // The slot filled just before this one.
    LibraryStaticSlot* m_previous = nullptr;
};

template <class T> class LibraryStatic : public LibraryStaticSlot
{
  public:
    using TypedMaker = T* (*)();

    constexpr LibraryStatic() : LibraryStaticSlot(&Delete), m_make(&MakeDefault) {}
    constexpr explicit LibraryStatic(TypedMaker in_make) : LibraryStaticSlot(&Delete), m_make(in_make) {}

    // The object, made once on first use; after that one acquire load.
    T& Get()
    {
        void* object = m_object.load(std::memory_order_acquire);
        if (nullptr == object)
            object = GetOrMake(&MakeErased);
        return *static_cast<T*>(object);
    }

  private:
    static T* MakeDefault() { return new T(); }
    static void* MakeErased(LibraryStaticSlot& in_slot)
    {
        return static_cast<LibraryStatic&>(in_slot).m_make();
    }
    static void Delete(void* in_object) { delete static_cast<T*>(in_object); }

    TypedMaker m_make;
};
} // namespace Velmo::Support
