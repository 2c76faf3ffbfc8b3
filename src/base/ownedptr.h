#pragma once

#include <memory>

namespace zoobrix {

// Calls the C library's own release function of a handle (g_free, curl_easy_cleanup, zip_close, ...).
template <auto release> struct ReleasedBy
{
    template <class T> void operator()(T* handle) const noexcept { release(handle); }
};

// A C handle owned by its one holder and given back with `release`.
template <class T, auto release> using OwnedPtr = std::unique_ptr<T, ReleasedBy<release>>;

// Lets a C function that hands over a handle through an out parameter (GError**, gchar**) fill an owning
// pointer: outPtr(owner) converts to T**, and what the call left there (nothing included) replaces what
// `owner` held at the end of the full expression, so `if (!call(..., outPtr(error)))` already sees it in
// the body. One outPtr of an owner per expression: two would both write it back.
template <class Owner> class OutPtr
{
public:
    using Pointer = typename Owner::pointer;

    explicit OutPtr(Owner& owner) noexcept : m_owner(owner) {}
    OutPtr(const OutPtr&) = delete;
    OutPtr& operator=(const OutPtr&) = delete;
    ~OutPtr() { m_owner.reset(m_handle); }

    operator Pointer*() noexcept { return &m_handle; }

private:
    Owner& m_owner;
    Pointer m_handle = nullptr;
};

template <class Owner> OutPtr<Owner> outPtr(Owner& owner) noexcept
{
    return OutPtr<Owner>(owner);
}

} // namespace zoobrix
