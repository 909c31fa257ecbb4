// The command-style menu entry: a parent titled for the user's language with one child per
// target, each starting the main program for the selection.
#pragma once

#include <string>
#include <vector>

#include "com_object.hpp"

namespace qx {

class RootCommand final : public ComObject<IExplorerCommand> {
 public:
  HRESULT GetTitle(IShellItemArray* items, char** name) override;
  HRESULT GetIcon(IShellItemArray* items, char** icon) override;
  HRESULT GetToolTip(IShellItemArray* items, char** tip) override;
  HRESULT GetCanonicalName(GUID* name) override;
  HRESULT GetState(IShellItemArray* items, int slow_ok, std::uint32_t* state) override;
  HRESULT Invoke(IShellItemArray* items, IUnknown* bind_context) override;
  HRESULT GetFlags(std::uint32_t* flags) override;
  HRESULT EnumSubCommands(IEnumExplorerCommand** commands) override;

 private:
  // Only the first selection that reaches the root counts.
  void capture_selection(IShellItemArray* items);

  std::vector<std::string> paths_;
  bool qualifies_ = false;
  bool captured_ = false;
};

class SubCommand final : public ComObject<IExplorerCommand> {
 public:
  SubCommand(std::size_t index, std::vector<std::string> paths) : index_(index), paths_(std::move(paths)) {}
  HRESULT GetTitle(IShellItemArray* items, char** name) override;
  HRESULT GetIcon(IShellItemArray* items, char** icon) override;
  HRESULT GetToolTip(IShellItemArray* items, char** tip) override;
  HRESULT GetCanonicalName(GUID* name) override;
  HRESULT GetState(IShellItemArray* items, int slow_ok, std::uint32_t* state) override;
  HRESULT Invoke(IShellItemArray* items, IUnknown* bind_context) override;
  HRESULT GetFlags(std::uint32_t* flags) override;
  HRESULT EnumSubCommands(IEnumExplorerCommand** commands) override;

 private:
  std::size_t index_;
  std::vector<std::string> paths_;
};

class CommandEnum final : public ComObject<IEnumExplorerCommand> {
 public:
  explicit CommandEnum(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  HRESULT Next(ULONG count, IExplorerCommand** commands, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumExplorerCommand** copy) override;

 private:
  std::vector<std::string> paths_;
  std::uint64_t index_ = 0;
};

// The file-system paths of an item array; items without one are skipped.
std::vector<std::string> item_array_to_paths(IShellItemArray* items);

}  // namespace qx
