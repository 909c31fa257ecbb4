// The library as a host meets it: its exports, class factories and object count, the classic
// handler's selection rule and menu, the command's children, and the launch of the program.
#include <set>

#include "platform/registry.hpp"
#include "shellext_host.hpp"

namespace qx::test {
namespace {

using ModuleTest = ShellHost;

// nm lists the dynamic symbols the library defines itself. The two sets must be equal, so a lost
// export fails here and so does a helper that has become visible from outside.
TEST_F(ModuleTest, ExportsExactlyTheFiveFunctions) {
  const auto nm = qv::test::run({"nm", "-D", "--defined-only", library_.string()});
  ASSERT_TRUE(nm.ok()) << nm.err;
  std::set<std::string> exported;
  std::istringstream lines(nm.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address, type, name;
    fields >> address >> type >> name;
    // A versioned symbol is printed as name@VERSION, so the text from the '@' on is cut. Without
    // an '@', find gives npos and substr keeps the whole name. A line with fewer than three fields
    // leaves name empty and is passed over.
    if (!name.empty()) exported.insert(name.substr(0, name.find('@')));
  }
  EXPECT_EQ(exported, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "QxShellLastError",
                                             "QxShellSync", "QxShellUninstall"}));
}

TEST_F(ModuleTest, UnknownClassFailsWithANullResult) {
  const CLSID unknown{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  // Starts as a non-null pointer, so the null check below proves that the export cleared it.
  void* object = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(get_class_object(unknown, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
}

// The class is known here but the interface is not one its factory has, so a factory may already
// exist when the query is refused. S_OK from can_unload_now shows that it was released and no
// longer counts.
TEST_F(ModuleTest, AnInterfaceAFactoryDoesNotAnswerLeavesNoObjectBehind) {
  for (const CLSID& clsid : {CLSID_MenuHandler, CLSID_RootCommand}) {
    void* object = nullptr;
    EXPECT_EQ(get_class_object(clsid, IID_IContextMenu, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(can_unload_now(), S_OK);
  }
}

// The count runs as follows: factory 1, handler 2, lock 3. The handler goes at the end of the
// inner block (2) and the factory by hand (1), which leaves the lock alone.
TEST_F(ModuleTest, LiveObjectsAndLocksKeepTheLibraryLoaded) {
  Ref<IClassFactory> factory;
  ASSERT_EQ(get_class_object(CLSID_MenuHandler, IID_IClassFactory, factory.out()), S_OK);
  EXPECT_EQ(can_unload_now(), S_FALSE);
  {
    Ref<IContextMenu> handler;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IContextMenu, handler.out()), S_OK);
    factory->LockServer(1);
  }
  // Released by hand because the count has to drop before the next check, not at the end of the
  // test. The pointer is cleared so that the Ref has nothing left to release.
  factory.p->Release();
  factory.p = nullptr;
  EXPECT_EQ(can_unload_now(), S_FALSE) << "the lock alone holds the library";
  Ref<IClassFactory> again;
  ASSERT_EQ(get_class_object(CLSID_RootCommand, IID_IClassFactory, again.out()), S_OK);
  // The lock was taken through the other class's factory, which is already gone: locks belong to
  // the module, not to one factory. The count goes from 2 (lock and this factory) to 1 and then 0,
  // and the Release below finds it at 0 and leaves it there.
  again->LockServer(0);
  again->LockServer(0);  // one more unlock than locks: the count stays at zero
  again.p->Release();
  again.p = nullptr;
  EXPECT_EQ(can_unload_now(), S_OK);
  // Guards the floor of the count from the other side. Had the surplus decrement gone to -1, this
  // factory would bring the count to 0 and the library would claim it can be unloaded while an
  // object lives.
  Ref<IClassFactory> third;
  ASSERT_EQ(get_class_object(CLSID_RootCommand, IID_IClassFactory, third.out()), S_OK);
  EXPECT_EQ(can_unload_now(), S_FALSE);
}

TEST_F(ModuleTest, FactoriesRefuseAggregationAndAnswerAgility) {
  Ref<IClassFactory> factory;
  ASSERT_EQ(get_class_object(CLSID_RootCommand, IID_IClassFactory, factory.out()), S_OK);
  Ref<IUnknown> agile;
  EXPECT_EQ(factory->QueryInterface(IID_IAgileObject, agile.out()), S_OK);
  void* object = reinterpret_cast<void*>(0x1);
  // The outer object only has to be non-null to ask for aggregation, so the factory's own pointer
  // serves. The refusal must also clear the output, which starts non-null.
  EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.p), IID_IExplorerCommand, &object),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
}

// Adds what the menu tests share: files to select and a handler taken through the same calls a
// file manager makes.
class MenuTest : public ShellHost {
 protected:
  // Goes from factory to handler to IShellExtInit to Initialize. The handler is returned even when
  // Initialize refuses the selection, so the caller must look at init_result before using it. The
  // checks are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  Ref<IContextMenu> handler_for(const std::vector<std::string>& paths, HRESULT* init_result) {
    Ref<IClassFactory> factory;
    EXPECT_EQ(get_class_object(CLSID_MenuHandler, IID_IClassFactory, factory.out()), S_OK);
    Ref<IContextMenu> menu;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IContextMenu, menu.out()), S_OK);
    Ref<IShellExtInit> init;
    EXPECT_EQ(menu->QueryInterface(IID_IShellExtInit, init.out()), S_OK);
    // The test's own reference to the data object ends with this function, while the menu is
    // queried and invoked later. The handler must itself hold on to whatever it needs of the
    // selection.
    Ref<FakeDataObject> data(new FakeDataObject(paths));
    *init_result = init->Initialize(nullptr, data.p, nullptr);
    Ref<IContextMenu> out;
    // Swapping the raw pointers moves the one reference into out without a count going up or down.
    std::swap(out.p, menu.p);
    return out;
  }
  // The name may hold folders, as in "my.pics/photo", and these are created too. The content is
  // the single byte x, so an accepted file shows that the name decides and not the picture data.
  std::string file(const std::string& name) {
    const fs::path p = tmp_ / name;
    fs::create_directories(p.parent_path());
    qv::test::write_bytes(p, std::string("x"));
    return p.string();
  }
};

// A selection qualifies only when it is not empty and each entry is a file with a listed
// extension, in any letter case. One entry that does not fit refuses the whole selection.
TEST_F(MenuTest, SelectionRule) {
  fs::create_directories(tmp_ / "folder.jpg");
  const std::string folder = (tmp_ / "folder.jpg").string();
  struct Case {
    std::vector<std::string> names;
    bool qualifies;
  };
  // The refused names each try one point: only the last extension counts ("archive.tar.gz" is a
  // gz), a name may have none, relatives of jpg are not implied, and a dot in a folder's name is
  // no extension ("my.pics/photo").
  const Case cases[] = {
      {{"PHOTO.JPG", "a.Tiff", "x.HeIc"}, true},
      {{"a.jpg", "b.webp", "c.pdf", "d.svg", "e.avif", "f.raw", "g.psd", "h.tga", "i.bmp", "j.gif", "k.png",
        "l.jpeg", "m.tif"},
       true},
      {{"archive.tar.gz"}, false},
      {{"README"}, false},
      {{"x.jfif"}, false},
      {{"x.jpe"}, false},
      {{"my.pics/photo"}, false},
      {{"a.jpg", "notes.txt"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> paths;
    for (const std::string& n : c.names) paths.push_back(file(n));
    HRESULT hr = S_OK;
    auto handler = handler_for(paths, &hr);
    // The message names the first file of the case. The empty case needs its own text, since
    // front() on an empty vector is undefined.
    EXPECT_EQ(hr, c.qualifies ? S_OK : E_INVALIDARG) << (c.names.empty() ? "(empty)" : c.names.front());
  }
  HRESULT hr = S_OK;
  handler_for({file("a.jpg"), folder}, &hr);
  EXPECT_EQ(hr, E_INVALIDARG) << "a folder in the selection";
  handler_for({folder}, &hr);
  EXPECT_EQ(hr, E_INVALIDARG) << "a folder named like an image";
}

// Differs from the empty list in SelectionRule: here there is no data object at all, and then one
// that has no file list to give. Both end in the same E_INVALIDARG.
TEST_F(MenuTest, InitializeWithoutAFileListFails) {
  Ref<IClassFactory> factory;
  ASSERT_EQ(get_class_object(CLSID_MenuHandler, IID_IClassFactory, factory.out()), S_OK);
  Ref<IShellExtInit> init;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IShellExtInit, init.out()), S_OK);
  EXPECT_EQ(init->Initialize(nullptr, nullptr, nullptr), E_INVALIDARG);
  Ref<FakeDataObject> no_list(new FakeDataObject({}, false));
  EXPECT_EQ(init->Initialize(nullptr, no_list.p, nullptr), E_INVALIDARG);
}

// Both ends of the id range count: 100 to 102 is three ids and 100 to 103 is four. The menu is
// added whole or not at all, and the result is the number of ids used, so 0 tells the host that
// nothing was added.
TEST_F(MenuTest, FourFreeIdsAddTheKoreanItemsInOrderAndThreeAddNothing) {
  setenv("LC_ALL", "ko_KR.UTF-8", 1);
  HRESULT hr = S_OK;
  auto handler = handler_for({file("a.jpg")}, &hr);
  ASSERT_EQ(hr, S_OK);
  {
    Ref<FakeMenu> menu(new FakeMenu());
    EXPECT_EQ(handler->QueryContextMenu(menu.p, 0, 100, 102, CMF_NORMAL), 0);
    EXPECT_TRUE(menu.p->popup_title.empty());
  }
  {
    Ref<FakeMenu> menu(new FakeMenu());
    // The range is wide enough this time, so the flag alone must keep the items out: the host
    // wants just a default action.
    EXPECT_EQ(handler->QueryContextMenu(menu.p, 0, 100, 103, CMF_DEFAULTONLY), 0);
    EXPECT_TRUE(menu.p->popup_title.empty());
  }
  Ref<FakeMenu> menu(new FakeMenu());
  // The second argument is the position in the host's menu and has no part in the ids, which still
  // start at 100.
  EXPECT_EQ(handler->QueryContextMenu(menu.p, 2, 100, 103, CMF_NORMAL), 4);
  EXPECT_EQ(menu.p->popup_title, "이미지 변환");
  const std::vector<std::pair<std::uint32_t, std::string>> expected = {{100, "WebP 로 변환하기"},
                                                                       {101, "PNG 로 변환하기"},
                                                                       {102, "JPG 로 변환하기"},
                                                                       {103, "PDF 로 변환하기"}};
  ASSERT_EQ(menu.p->popup_items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(menu.p->popup_items[i].command_id, expected[i].first);
    EXPECT_EQ(menu.p->popup_items[i].text, expected[i].second);
  }
}

// The region matters for two languages: zh_HK shares the row of zh_TW and zh_SG that of zh_CN,
// while pt_BR and pt_PT differ only in the PDF item. A language without a row, such as hu, gets
// the English items, as the C locale does. The bare zh_HK shows that the codeset suffix is
// optional.
TEST_F(MenuTest, TheLanguageRowFollowsTheLocale) {
  struct Case {
    const char* locale;
    const char* title;
    const char* pdf_item;
  };
  const Case cases[] = {
      {"zh_TW.UTF-8", "圖片轉換", "轉換為 PDF"},
      {"zh_CN.UTF-8", "图片转换", "转换为 PDF"},
      {"zh_HK", "圖片轉換", "轉換為 PDF"},
      {"zh_SG.UTF-8", "图片转换", "转换为 PDF"},
      {"pt_BR.UTF-8", "Conversão de imagem", "Converter para PDF"},
      {"pt_PT.UTF-8", "Conversão de imagem", "Converter em PDF"},
      {"hu_HU.UTF-8", "Quorvantix", "Convert to PDF"},
      {"C", "Quorvantix", "Convert to PDF"},
      {"de_DE.UTF-8", "Bildkonvertierung", "In PDF umwandeln"},
      {"nb_NO.UTF-8", "Bildekonvertering", "Konverter til PDF"},
      {"th_TH.UTF-8", "แปลงรูปภาพ", "แปลงเป็น PDF"},
  };
  // Factory and command are made anew after each setenv, so no text of the locale before can carry
  // over.
  for (const Case& c : cases) {
    setenv("LC_ALL", c.locale, 1);
    Ref<IClassFactory> factory;
    ASSERT_EQ(get_class_object(CLSID_RootCommand, IID_IClassFactory, factory.out()), S_OK);
    Ref<IExplorerCommand> root;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IExplorerCommand, root.out()), S_OK);
    char* title = nullptr;
    ASSERT_EQ(root->GetTitle(nullptr, &title), S_OK);
    EXPECT_EQ(take_text(title), c.title) << c.locale;
    Ref<IEnumExplorerCommand> children;
    ASSERT_EQ(root->EnumSubCommands(&children.p), S_OK);
    IExplorerCommand* got[4] = {};
    // S_OK means that all four slots are filled, which makes reading got[3], the PDF item, valid.
    // The null third argument shows that a caller need not ask for the number delivered.
    ASSERT_EQ(children->Next(4, got, nullptr), S_OK);
    char* item = nullptr;
    EXPECT_EQ(got[3]->GetTitle(nullptr, &item), S_OK);
    EXPECT_EQ(take_text(item), c.pdf_item) << c.locale;
    // The array holds raw pointers, each with a reference of its own from Next, and no Ref gives
    // them back.
    for (IExplorerCommand* child : got) child->Release();
  }
}

// One handler is queried twice and the picture is written in between. The second menu shows it, so
// the file is looked for at each query and not remembered from Initialize.
TEST_F(MenuTest, TheSubmenuShowsTheProgramsIconWhenThereIsOne) {
  HRESULT hr = S_OK;
  auto handler = handler_for({file("a.jpg")}, &hr);
  {
    Ref<FakeMenu> menu(new FakeMenu());
    ASSERT_EQ(handler->QueryContextMenu(menu.p, 0, 1, 4, CMF_NORMAL), 4);
    EXPECT_EQ(menu.p->icon, "") << "no picture, still a menu";
  }
  qv::test::write_bytes(install_ / "quorvantix.png", std::string("png"));
  Ref<FakeMenu> menu(new FakeMenu());
  ASSERT_EQ(handler->QueryContextMenu(menu.p, 0, 1, 4, CMF_NORMAL), 4);
  EXPECT_EQ(menu.p->icon, (install_ / "quorvantix.png").string());
}

TEST_F(MenuTest, TheThirdItemStartsTheProgramWithTheExactArguments) {
  // A name that a pasted-together command line would break: a space, a quote and a dollar.
  const std::string p1 = file("a.jpg");
  const std::string p2 = file("it's a \"b\" $HOME.png");
  HRESULT hr = S_OK;
  auto handler = handler_for({p1, p2}, &hr);
  ASSERT_EQ(hr, S_OK);
  Ref<FakeMenu> menu(new FakeMenu());
  ASSERT_EQ(handler->QueryContextMenu(menu.p, 0, 1, 4, CMF_NORMAL), 4);
  // The last field is the item's offset from 0, not its menu id. Ids start at 1 here, so offset 2
  // is the item with id 3, JPG.
  CMINVOKECOMMANDINFO info{sizeof(CMINVOKECOMMANDINFO), 0, 2};
  EXPECT_EQ(handler->InvokeCommand(&info), S_OK);
  EXPECT_EQ(wait_for_launch(), (std::vector<std::string>{program_.string(), "/auto", "JPG", p1, p2}));
}

TEST_F(MenuTest, NamesLongerThanAnyFixedBufferArriveWhole) {
  // Each round adds 201 characters: 1, 202, 403, 604, 805, 1006. Every folder name stays at 200,
  // within the usual limit of 255, so only the path as a whole is long.
  std::string deep = "d";
  while (deep.size() < 900) deep += "/" + std::string(200, 'x');
  const std::string p = file(deep + "/photo.png");
  ASSERT_GT(p.size(), 1024u);
  HRESULT hr = S_OK;
  auto handler = handler_for({p}, &hr);
  ASSERT_EQ(hr, S_OK);
  // No QueryContextMenu came before: the offset alone selects PNG, whether or not a menu was
  // built.
  CMINVOKECOMMANDINFO info{sizeof(CMINVOKECOMMANDINFO), 0, 1};
  EXPECT_EQ(handler->InvokeCommand(&info), S_OK);
  EXPECT_EQ(wait_for_launch(), (std::vector<std::string>{program_.string(), "/auto", "PNG", p}));
}

// The verb field holds either a small offset or the address of a text, and an address is far
// larger than any offset. Offsets run from 0 to 3, so 4 is the first one past the end. The two
// mistakes have different codes.
TEST_F(MenuTest, TextVerbsAndUnknownOffsetsStartNothing) {
  HRESULT hr = S_OK;
  auto handler = handler_for({file("a.jpg")}, &hr);
  static const char verb[] = "open";
  CMINVOKECOMMANDINFO text{sizeof(CMINVOKECOMMANDINFO), 0, reinterpret_cast<std::uintptr_t>(verb)};
  EXPECT_EQ(handler->InvokeCommand(&text), E_FAIL);
  CMINVOKECOMMANDINFO offset4{sizeof(CMINVOKECOMMANDINFO), 0, 4};
  EXPECT_EQ(handler->InvokeCommand(&offset4), E_INVALIDARG);
  EXPECT_EQ(handler->InvokeCommand(nullptr), E_INVALIDARG);
  EXPECT_TRUE(wait_for_launch().empty());
}

// The registry value counts only as an absolute path to an existing regular file. In the other
// cases the program installed with the library starts instead, and InvokeCommand still succeeds.
TEST_F(MenuTest, TheProgramPathComesFromTheRegistryOnlyWhenItNamesAFile) {
  const fs::path other = tmp_ / "elsewhere" / "Quorvantix";
  fs::create_directories(other.parent_path());
  // Both places hold the same executable, so only the recorded argv[0] tells which of them was
  // started.
  fs::copy_file(QV_SHELLEXT_FAKE_MAIN, other);
  struct Case {
    std::string exe_path;
    fs::path started;
  };
  const Case cases[] = {
      {other.string(), other},
      {"", program_},
      {"Quorvantix", program_},                                // relative
      {(tmp_ / "missing" / "Quorvantix").string(), program_},  // no such file
      {(tmp_ / "elsewhere").string(), program_},               // a folder
  };
  const std::string p = file("a.gif");
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::registry::set_value("Software\\Tarvonet\\Quorvantix\\ShellExt", "ExePath",
                                              platform::registry::Value::string(c.exe_path)));
    HRESULT hr = S_OK;
    auto handler = handler_for({p}, &hr);
    CMINVOKECOMMANDINFO info{sizeof(CMINVOKECOMMANDINFO), 0, 3};
    EXPECT_EQ(handler->InvokeCommand(&info), S_OK);
    EXPECT_EQ(wait_for_launch(), (std::vector<std::string>{c.started.string(), "/auto", "PDF", p}))
        << c.exe_path;
  }
}

// Holds one root command for each test. Its children and enumerators are made from it, so the
// tests can follow what the root remembers.
class CommandTest : public MenuTest {
 protected:
  void SetUp() override {
    // The base comes first: it prepares the host, without which there is no export to ask for a
    // factory.
    MenuTest::SetUp();
    Ref<IClassFactory> factory;
    ASSERT_EQ(get_class_object(CLSID_RootCommand, IID_IClassFactory, factory.out()), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IExplorerCommand, root_.out()), S_OK);
  }
  void TearDown() override {
    // The library's objects go before the library does.
    root_.p->Release();
    root_.p = nullptr;
    MenuTest::TearDown();
  }
  // The titles of the children Next hands out.
  std::vector<std::string> next_titles(IEnumExplorerCommand* e, ULONG count, HRESULT* hr, ULONG* fetched) {
    // Next writes through data(), so the vector needs its full size beforehand. The fetched
    // pointer must not be null here, because the loop below reads it.
    std::vector<IExplorerCommand*> got(count, nullptr);
    *hr = e->Next(count, got.data(), fetched);
    std::vector<std::string> titles;
    // Runs to the number delivered, not the number asked for: with 10 asked and 4 delivered, the
    // last six slots hold no object.
    for (ULONG i = 0; i < *fetched; ++i) {
      char* t = nullptr;
      got[i]->GetTitle(nullptr, &t);
      titles.push_back(take_text(t));
      got[i]->Release();
    }
    return titles;
  }
  Ref<IExplorerCommand> root_;
};

// S_FALSE means fewer than asked. Asking for 10 gives 4 and S_FALSE, and asking for exactly 4
// gives S_OK although the end is reached. Skip follows the same rule: 4 is fine and 5 is short,
// and after the short skip the position is at the end.
TEST_F(CommandTest, EnumeratorHandsOutTheFourTargetsInOrder) {
  const std::vector<std::string> all = {"Convert to WebP", "Convert to PNG", "Convert to JPG",
                                        "Convert to PDF"};
  Ref<IEnumExplorerCommand> e;
  ASSERT_EQ(root_->EnumSubCommands(&e.p), S_OK);
  HRESULT hr = S_OK;
  ULONG fetched = 0;
  EXPECT_EQ(next_titles(e.p, 10, &hr, &fetched), all);
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(fetched, 4u);
  EXPECT_TRUE(next_titles(e.p, 1, &hr, &fetched).empty());
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(next_titles(e.p, 4, &hr, &fetched), all);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(3), S_OK);
  EXPECT_EQ(next_titles(e.p, 1, &hr, &fetched), std::vector<std::string>{"Convert to PDF"});
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(4), S_OK) << "skipping exactly to the end";
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(5), S_FALSE);
  EXPECT_TRUE(next_titles(e.p, 1, &hr, &fetched).empty());
  // Clone is not supported, but the output still has to be cleared, hence the non-null start.
  IEnumExplorerCommand* copy = reinterpret_cast<IEnumExplorerCommand*>(0x1);
  EXPECT_EQ(e->Clone(&copy), E_NOTIMPL);
  EXPECT_EQ(copy, nullptr);
}

// The root keeps the first selection it is given. The null array before it captures nothing and
// the text file after it is ignored, so the state goes from hidden to enabled and stays there.
TEST_F(CommandTest, StateFollowsTheFirstCapturedSelection) {
  std::uint32_t state = 99;
  EXPECT_EQ(root_->GetState(nullptr, 0, &state), S_OK);
  EXPECT_EQ(state, ECS_HIDDEN) << "nothing captured yet";
  Ref<FakeItemArray> images(new FakeItemArray({file("a.png"), file("b.heic"), file("c.avif")}));
  EXPECT_EQ(root_->GetState(images.p, 0, &state), S_OK);
  EXPECT_EQ(state, ECS_ENABLED);
  Ref<FakeItemArray> text(new FakeItemArray({file("a.txt")}));
  EXPECT_EQ(root_->GetState(text.p, 0, &state), S_OK);
  EXPECT_EQ(state, ECS_ENABLED) << "a later selection changes nothing";
  std::uint32_t flags = 99;
  EXPECT_EQ(root_->GetFlags(&flags), S_OK);
  EXPECT_EQ(flags, ECF_HASSUBCOMMANDS);
  char* icon = nullptr;
  EXPECT_EQ(root_->GetIcon(nullptr, &icon), S_OK);
  // An icon is named as a file, a comma and an index within the file.
  EXPECT_EQ(take_text(icon), program_.string() + ",0");
}

TEST_F(CommandTest, AChildInvokedWithoutItemsUsesTheRootsSelection) {
  const std::string a = file("x y.webp"), b = file("z.svg");
  Ref<FakeItemArray> images(new FakeItemArray({a, b}));
  char* title = nullptr;
  // Asked for its side effect: GetTitle passes the selection to the root, which keeps it for its
  // children. The title itself is not checked.
  ASSERT_EQ(root_->GetTitle(images.p, &title), S_OK);
  take_text(title);
  Ref<IEnumExplorerCommand> e;
  ASSERT_EQ(root_->EnumSubCommands(&e.p), S_OK);
  IExplorerCommand* child[2] = {};
  ASSERT_EQ(e->Next(2, child, nullptr), S_OK);
  EXPECT_EQ(child[1]->Invoke(nullptr, nullptr), S_OK);
  EXPECT_EQ(wait_for_launch(), (std::vector<std::string>{program_.string(), "/auto", "PNG", a, b}));
  Ref<FakeItemArray> other(new FakeItemArray({file("c.txt")}));
  // A child falls back on the root's selection only when it gets no array. One that is given but
  // does not qualify fails, although the root holds two usable files.
  EXPECT_EQ(child[0]->Invoke(other.p, nullptr), E_FAIL) << "the array given wins, and it does not qualify";
  EXPECT_TRUE(wait_for_launch().empty());
  for (IExplorerCommand* c : child) c->Release();
}

}  // namespace
}  // namespace qx::test
