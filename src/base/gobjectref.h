#pragma once

#include <glib-object.h>
#include <utility>

namespace zoobrix {

// One reference to a GObject (or an object of a class derived from it). Copying takes another reference;
// the last holder to go gives the object back.
template <class T> class GObjectRef
{
public:
    GObjectRef() noexcept = default;

    // Takes over the reference the caller holds, as a function that returns "transfer full" hands it over.
    static GObjectRef adopt(T* object) noexcept { return GObjectRef(object); }

    // Takes a reference of its own to an object someone else holds ("transfer none").
    static GObjectRef share(T* object) noexcept
    {
        if (object != nullptr) {
            g_object_ref(object);
        }
        return GObjectRef(object);
    }

    GObjectRef(const GObjectRef& other) noexcept : m_object(other.m_object)
    {
        if (m_object != nullptr) {
            g_object_ref(m_object);
        }
    }

    GObjectRef(GObjectRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}

    GObjectRef& operator=(GObjectRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    ~GObjectRef() { reset(); }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    // Gives the reference back now.
    void reset() noexcept
    {
        if (T* object = std::exchange(m_object, nullptr)) {
            g_object_unref(object);
        }
    }

    // Hands the reference over to the caller.
    [[nodiscard]] T* release() noexcept { return std::exchange(m_object, nullptr); }

private:
    explicit GObjectRef(T* object) noexcept : m_object(object) {}

    T* m_object = nullptr;
};

} // namespace zoobrix
