// The small COM-like layer the extension's objects speak: result codes, class and interface
// identifiers, and IUnknown-style interfaces. Host and library are built by the same compiler,
// so these classes are the binary contract (virtual slots in declaration order). Text is UTF-8;
// paths are bytes. Strings handed out through an out parameter come from malloc and the caller
// frees them with free().
#pragma once

#include <cstdint>
#include <cstring>

namespace qx {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_BOUNDS = static_cast<HRESULT>(0x8000000B);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
inline constexpr HRESULT HRESULT_ERROR_CANCELLED = static_cast<HRESULT>(0x800704C7);

constexpr bool succeeded(HRESULT hr) { return hr >= 0; }
// A success code whose value is a count, as QueryContextMenu returns it.
constexpr HRESULT make_success_count(std::uint16_t count) { return count; }

struct GUID {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
  friend bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
};
using CLSID = GUID;
using IID = GUID;

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// The two classes the library serves.
inline constexpr CLSID CLSID_MenuHandler{
    0xE5B8580E, 0xB036, 0x467F, {0xA0, 0x89, 0xC3, 0x30, 0x5E, 0xAB, 0xD5, 0x47}};
inline constexpr CLSID CLSID_RootCommand{
    0x8685F4DB, 0xB1A8, 0x41F9, {0xA0, 0x0A, 0x62, 0xA2, 0x3F, 0x04, 0xC0, 0xFC}};

// Interface identifiers of the platform where they exist there, our own otherwise.
inline constexpr IID IID_IUnknown{
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory{
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IAgileObject{
    0x94EA2B94, 0xE9CC, 0x49E0, {0xC0, 0xFF, 0xEE, 0x64, 0xCA, 0x8F, 0x5B, 0x90}};
inline constexpr IID IID_IShellExtInit{
    0x000214E8, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IContextMenu{
    0x000214E4, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IExplorerCommand{
    0xA08CE4D0, 0xFA25, 0x44AB, {0xB5, 0x7C, 0xC7, 0xB1, 0xC3, 0x23, 0xE0, 0xB9}};
inline constexpr IID IID_IEnumExplorerCommand{
    0xA88826F8, 0x186F, 0x4987, {0xAA, 0xDE, 0xEA, 0x0C, 0xEF, 0x8F, 0xBF, 0xE8}};
inline constexpr IID IID_IDataObject{
    0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IShellItem{
    0x43826D1E, 0xE718, 0x42EE, {0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE}};
inline constexpr IID IID_IShellItemArray{
    0xB63EA76D, 0x1F85, 0x456F, {0xA1, 0x9C, 0x48, 0x15, 0x9E, 0xFA, 0x85, 0x8B}};
inline constexpr IID IID_IMenu{0x5C0B7B1E, 0x41A8, 0x4D0B, {0x9E, 0x3A, 0x6F, 0x51, 0x0C, 0x72, 0x2E, 0x11}};

struct IUnknown {
  virtual HRESULT QueryInterface(const IID& riid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;  // objects die through Release only
};

// Answered by every object of the library: any thread may call it directly.
struct IAgileObject : IUnknown {};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& riid, void** ppv) = 0;
  virtual HRESULT LockServer(int lock) = 0;
};

// The host's selection for the classic handler: the drop list, in order.
struct IDataObject : IUnknown {
  // S_OK with the number of entries; a failure means the object carries no file list.
  virtual HRESULT GetFileCount(std::uint32_t* count) = 0;
  // The whole path of one entry, however long (malloc'd); a failure skips that entry.
  virtual HRESULT GetFilePath(std::uint32_t index, char** path) = 0;
};

// A menu of the host. Positions count from 0; command ids are the host's.
struct IMenu : IUnknown {
  virtual HRESULT CreatePopup(IMenu** popup) = 0;
  virtual HRESULT InsertItem(std::uint32_t position, std::uint32_t command_id, const char* text) = 0;
  virtual HRESULT InsertPopup(std::uint32_t position, const char* title, IMenu* popup) = 0;
  // The picture of an item: an image file's path.
  virtual HRESULT SetItemIcon(std::uint32_t position, const char* icon_path) = 0;
};

inline constexpr std::uint32_t CMF_NORMAL = 0x0;
inline constexpr std::uint32_t CMF_DEFAULTONLY = 0x1;

struct CMINVOKECOMMANDINFO {
  std::uint32_t size;
  std::uint32_t mask;
  // A command offset in the low 16 bits, or a text verb (its pointer value has high bits set).
  std::uintptr_t verb;
};

struct IShellExtInit : IUnknown {
  virtual HRESULT Initialize(const void* folder, IDataObject* data, const void* program_key) = 0;
};

struct IContextMenu : IUnknown {
  virtual HRESULT QueryContextMenu(IMenu* menu, std::uint32_t index, std::uint32_t first_id,
                                   std::uint32_t last_id, std::uint32_t flags) = 0;
  virtual HRESULT InvokeCommand(const CMINVOKECOMMANDINFO* info) = 0;
  virtual HRESULT GetCommandString(std::uintptr_t command, std::uint32_t type, std::uint32_t* reserved,
                                   char* name, std::uint32_t size) = 0;
};

inline constexpr std::uint32_t SIGDN_FILESYSPATH = 0x80058000;

struct IShellItem : IUnknown {
  virtual HRESULT GetDisplayName(std::uint32_t form, char** name) = 0;
};

struct IShellItemArray : IUnknown {
  virtual HRESULT GetCount(std::uint32_t* count) = 0;
  virtual HRESULT GetItemAt(std::uint32_t index, IShellItem** item) = 0;
};

inline constexpr std::uint32_t ECS_ENABLED = 0;
inline constexpr std::uint32_t ECS_HIDDEN = 2;
inline constexpr std::uint32_t ECF_DEFAULT = 0;
inline constexpr std::uint32_t ECF_HASSUBCOMMANDS = 1;

struct IEnumExplorerCommand;

struct IExplorerCommand : IUnknown {
  virtual HRESULT GetTitle(IShellItemArray* items, char** name) = 0;
  virtual HRESULT GetIcon(IShellItemArray* items, char** icon) = 0;
  virtual HRESULT GetToolTip(IShellItemArray* items, char** tip) = 0;
  virtual HRESULT GetCanonicalName(GUID* name) = 0;
  virtual HRESULT GetState(IShellItemArray* items, int slow_ok, std::uint32_t* state) = 0;
  virtual HRESULT Invoke(IShellItemArray* items, IUnknown* bind_context) = 0;
  virtual HRESULT GetFlags(std::uint32_t* flags) = 0;
  virtual HRESULT EnumSubCommands(IEnumExplorerCommand** commands) = 0;
};

struct IEnumExplorerCommand : IUnknown {
  virtual HRESULT Next(ULONG count, IExplorerCommand** commands, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumExplorerCommand** copy) = 0;
};

}  // namespace qx
