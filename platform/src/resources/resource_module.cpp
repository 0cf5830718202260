// The program's module and the resource calls over it. The program's resources are the compiled
// resource file that the build embeds as quarrin_resource_bytes; the references to it are weak, so
// a program or test built without resources still links and simply finds none.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "resources/compiled_resources.h"
#include "win/resources.h"

extern "C" {
extern const unsigned char quarrin_resource_bytes[] __attribute__((weak));
extern const std::size_t quarrin_resource_size __attribute__((weak));
}

namespace {

// What a module handle points at. The entries are read once; their data are slices of the
// embedded bytes, which live as long as the program.
struct ResourceModule {
    std::vector<CompiledResource> resources;
};

std::span<const std::byte> EmbeddedResourceBytes()
{
    // A weak symbol that nothing defines has the address null.
    if (quarrin_resource_bytes == nullptr || &quarrin_resource_size == nullptr) {
        return {};
    }
    return std::as_bytes(std::span(quarrin_resource_bytes, quarrin_resource_size));
}

ResourceModule& ProgramModule()
{
    // Embedded bytes that do not parse are treated like no resources at all.
    static ResourceModule module{
        ParseCompiledResources(EmbeddedResourceBytes()).value_or(std::vector<CompiledResource>{})};
    return module;
}

// The program's module for its own handle or a null one (a null module means the module the
// process was started from); null for anything else.
ResourceModule* ModuleFromHandle(HMODULE handle)
{
    ResourceModule& module = ProgramModule();
    if (handle == nullptr || handle == reinterpret_cast<HMODULE>(&module)) {
        return &module;
    }
    return nullptr;
}

// The entry that a resource handle names, if it is one of the module's.
CompiledResource* EntryFromHandle(ResourceModule& module, HRSRC handle)
{
    for (CompiledResource& entry : module.resources) {
        if (handle == reinterpret_cast<HRSRC>(&entry)) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (moduleName != nullptr) {
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(&ProgramModule());
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    ResourceModule* found = ModuleFromHandle(module);
    if (found == nullptr || name == nullptr || type == nullptr || !IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) {
        return nullptr;
    }
    const auto id = static_cast<WORD>(reinterpret_cast<UINT_PTR>(name));
    const auto typeId = static_cast<WORD>(reinterpret_cast<UINT_PTR>(type));
    for (CompiledResource& entry : found->resources) {
        if (entry.type.IsOrdinal(typeId) && entry.name.IsOrdinal(id)) {
            return reinterpret_cast<HRSRC>(&entry);
        }
    }
    return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    ResourceModule* found = ModuleFromHandle(module);
    const CompiledResource* entry = found ? EntryFromHandle(*found, resource) : nullptr;
    if (entry == nullptr) {
        return nullptr;
    }
    // The API hands out a writable pointer; the bytes are the program's constant data and are
    // only ever read.
    return const_cast<std::byte*>(entry->data.data());
}

LPVOID LockResource(HGLOBAL loaded)
{
    return loaded;
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    ResourceModule* found = ModuleFromHandle(module);
    const CompiledResource* entry = found ? EntryFromHandle(*found, resource) : nullptr;
    return entry ? static_cast<DWORD>(entry->data.size()) : 0;
}
