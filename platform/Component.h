#pragma once
// Component objects: interfaces are C++ abstract classes on a small unknown-interface base that
// answers "do you have interface X?" by identifier and counts references, so that a client can
// find out that an object lacks an interface and a library can tell when none of its objects
// lives any more. Calls go through the virtual table only.
// Errors cross the contracts as AutomationError.
#include "platform/AutomationError.h"
#include "platform/HexDigit.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qel {

// A 128-bit identifier written as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    // Braces optional, digits of either case. Invalid text: std::invalid_argument (a compile
    // error when used in a constant expression).
    static constexpr Guid parse(std::string_view text);
    static std::optional<Guid> fromString(std::string_view text);
    // Upper-case, with braces.
    std::string toString() const;

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

namespace detail {
constexpr uint64_t hexField(std::string_view t, size_t pos, size_t len) {
    uint64_t v = 0;
    for (size_t i = 0; i < len; ++i) {
        const int d = hexDigitValue(t[pos + i]);
        if (d < 0)
            throw std::invalid_argument("identifier holds a character that is no hex digit");
        v = v * 16 + static_cast<uint64_t>(d);
    }
    return v;
}
} // namespace detail

constexpr Guid Guid::parse(std::string_view text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-')
        throw std::invalid_argument("identifier is not of the form {8-4-4-4-12}");
    Guid g;
    g.data1 = static_cast<uint32_t>(detail::hexField(text, 0, 8));
    g.data2 = static_cast<uint16_t>(detail::hexField(text, 9, 4));
    g.data3 = static_cast<uint16_t>(detail::hexField(text, 14, 4));
    g.data4[0] = static_cast<uint8_t>(detail::hexField(text, 19, 2));
    g.data4[1] = static_cast<uint8_t>(detail::hexField(text, 21, 2));
    for (size_t i = 0; i < 6; ++i)
        g.data4[2 + i] = static_cast<uint8_t>(detail::hexField(text, 24 + 2 * i, 2));
    return g;
}

// Status words of the component exports and factories.
namespace hresult {
constexpr int32_t Ok = 0;
constexpr int32_t SFalse = 1; // "no" without an error (DllCanUnloadNow: cannot unload yet)
constexpr int32_t NoInterface = static_cast<int32_t>(0x80004002u);
constexpr int32_t Pointer = static_cast<int32_t>(0x80004003u);
constexpr int32_t Fail = static_cast<int32_t>(0x80004005u);
constexpr int32_t ClassNotAvailable = static_cast<int32_t>(0x80040111u);
constexpr int32_t RegistrationFailed = static_cast<int32_t>(0x80040201u);
} // namespace hresult

class IUnknown {
public:
    static constexpr Guid IID = Guid::parse("{00000000-0000-0000-C000-000000000046}");

    // The object's interface with that identifier, already counted as a reference (release it);
    // nullptr when the object lacks it.
    virtual void* QueryInterface(const Guid& iid) noexcept = 0;
    virtual uint32_t AddRef() noexcept = 0;
    virtual uint32_t Release() noexcept = 0;

protected:
    virtual ~IUnknown() = default;
};

// Holds one reference to an interface.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference of its own.
    explicit ComPtr(T* p) : p_(p) {
        if (p_)
            p_->AddRef();
    }
    // Takes over a reference the caller owns (as QueryInterface and factories hand out).
    static ComPtr attach(T* p) {
        ComPtr r;
        r.p_ = p;
        return r;
    }
    ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
    // From a pointer to a derived class (an implementation to one of its interfaces).
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(ComPtr<U> o) : p_(o.detach()) {}
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() {
        if (T* p = std::exchange(p_, nullptr))
            p->Release();
    }
    T* detach() { return std::exchange(p_, nullptr); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // The object's interface U (U::IID), or empty when the object lacks it.
    template <class U> ComPtr<U> query() const {
        if (!p_)
            return {};
        return ComPtr<U>::attach(static_cast<U*>(p_->QueryInterface(U::IID)));
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }

private:
    T* p_ = nullptr;
};

// Counts the objects (factories included) and server locks of one component library, so that
// it answers "can unload" only when none of its code can still be called.
class ModuleCounter {
public:
    void objectCreated() noexcept { ++objects_; }
    void objectDestroyed() noexcept { --objects_; }
    void lock(bool on) noexcept { on ? ++locks_ : --locks_; }
    long objects() const noexcept { return objects_; }
    bool canUnload() const noexcept { return objects_ == 0 && locks_ <= 0; }

private:
    std::atomic<long> objects_{0};
    std::atomic<long> locks_{0};
};

// Implements the unknown-interface part for a class that implements the given interfaces
// (each with a static IID). The first interface stands for the object's unknown interface.
template <class First, class... Rest> class ComObject : public First, public Rest... {
public:
    explicit ComObject(ModuleCounter* module = nullptr) : module_(module) {
        if (module_)
            module_->objectCreated();
    }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    void* QueryInterface(const Guid& iid) noexcept override {
        void* found = nullptr;
        if (iid == IUnknown::IID)
            found = static_cast<IUnknown*>(static_cast<First*>(this));
        else if (iid == First::IID)
            found = static_cast<First*>(this);
        else
            (void)((iid == Rest::IID ? (found = static_cast<Rest*>(this), true) : false) || ...);
        if (found)
            AddRef();
        return found;
    }
    uint32_t AddRef() noexcept override { return ++refs_; }
    uint32_t Release() noexcept override {
        const uint32_t left = --refs_;
        // The object owns itself through its count: the last reference ends it.
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~ComObject() override {
        if (module_)
            module_->objectDestroyed();
    }

private:
    std::atomic<uint32_t> refs_{1};
    ModuleCounter* module_;
};

// Makes a component object (a ComObject) with one reference, held by the result.
template <class T, class... Args> ComPtr<T> makeObject(Args&&... args) {
    return ComPtr<T>::attach(new T(std::forward<Args>(args)...));
}

class IClassFactory : public IUnknown {
public:
    static constexpr Guid IID = Guid::parse("{00000001-0000-0000-C000-000000000046}");
    // A new object's interface iid (counted reference); nullptr when the class lacks it. Errors of
    // the object's creation are raised as AutomationError.
    virtual void* CreateInstance(const Guid& iid) = 0;
    virtual void LockServer(bool lock) = 0;
};

// The factory of a class T constructed as T(ModuleCounter*).
template <class T> class ClassFactory final : public ComObject<IClassFactory> {
public:
    explicit ClassFactory(ModuleCounter* module) : ComObject(module), module_(module) {}
    void* CreateInstance(const Guid& iid) override {
        ComPtr<T> object = makeObject<T>(module_);
        return object->QueryInterface(iid);
    }
    void LockServer(bool lock) override {
        if (module_)
            module_->lock(lock);
    }

private:
    ModuleCounter* module_;
};

// DllGetClassObject for a library whose creatable classes are Classes... (each with a static
// CLSID).
template <class... Classes>
int32_t getClassObject(ModuleCounter& module, const Guid* clsid, const Guid* iid, void** out) {
    if (out == nullptr || clsid == nullptr || iid == nullptr)
        return hresult::Pointer;
    *out = nullptr;
    ComPtr<IClassFactory> factory;
    (void)((*clsid == Classes::CLSID ? (factory = makeObject<ClassFactory<Classes>>(&module), true)
                                     : false) ||
           ...);
    if (!factory)
        return hresult::ClassNotAvailable;
    *out = factory->QueryInterface(*iid);
    return *out != nullptr ? hresult::Ok : hresult::NoInterface;
}

// DllRegisterServer / DllUnregisterServer of the library that holds the given address: its
// classes from its own type library, written to (removed from) the classes root as
// "<library>.<class>\CLSID" = "{...}" and "CLSID\{...}\InprocServer32" = file path.
int32_t registerServer(const void* addressInModule);
int32_t unregisterServer(const void* addressInModule);

} // namespace qel

// The four exports of a component library; Classes... are its creatable classes. A component
// library is built with hidden visibility and also carries its type library as plug-in metadata:
//   static qel::ModuleCounter module;
//   class CThing final : public qel::ComObject<IThing> {
//       static constexpr qel::Guid CLSID = ...; explicit CThing(qel::ModuleCounter* m) :
//       ComObject(m) {}
//       ... };
//   QEL_DEFINE_COMPONENT_EXPORTS(module, CThing)
//   class ThingTypeLibrary : public QObject {   // in a .cpp that ends with #include "<file>.moc"
//       Q_OBJECT
//       Q_PLUGIN_METADATA(IID "org.qelconfig.ComponentLibrary" FILE "Thing.json")
//   };
// with Thing.json = {"TypeLibrary": {"Name", "Version", "Id", "Interfaces": [{"Name", "Version",
// "Id"}], "Classes": [{"Name", "Id", "DefaultInterface", "Interfaces": [names]}]}}.
// Registration finds the library's file from the address of its own module counter, which no
// other library can stand in for.
#define QEL_COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))
#define QEL_DEFINE_COMPONENT_EXPORTS(moduleCounter, ...)                                           \
    QEL_COMPONENT_EXPORT int32_t DllGetClassObject(const qel::Guid* clsid, const qel::Guid* iid,   \
                                                   void** out) {                                   \
        return qel::getClassObject<__VA_ARGS__>(moduleCounter, clsid, iid, out);                   \
    }                                                                                              \
    QEL_COMPONENT_EXPORT int32_t DllCanUnloadNow() {                                               \
        return (moduleCounter).canUnload() ? qel::hresult::Ok : qel::hresult::SFalse;              \
    }                                                                                              \
    QEL_COMPONENT_EXPORT int32_t DllRegisterServer() {                                             \
        return qel::registerServer(&(moduleCounter));                                              \
    }                                                                                              \
    QEL_COMPONENT_EXPORT int32_t DllUnregisterServer() {                                           \
        return qel::unregisterServer(&(moduleCounter));                                            \
    }

// Signatures of the exports as a client resolves them.
extern "C" {
using DllGetClassObjectFn = int32_t (*)(const qel::Guid*, const qel::Guid*, void**);
using DllCanUnloadNowFn = int32_t (*)();
using DllRegisterServerFn = int32_t (*)();
}
