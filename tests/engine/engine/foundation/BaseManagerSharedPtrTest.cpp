#include "engine/engine/foundation/BaseManagerSharedPtr.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/Utf16.h"
#include "engine/engine/foundation/error.h"

namespace {

using Item = Engine::NamedObject;
using ItemPtr = std::shared_ptr<Item>;
using Registry = Engine::BaseManagerSharedPtr<Item>;

ItemPtr MakeItem(const std::wstring& name)
{
    return std::make_shared<Item>(name);
}

std::vector<std::wstring> NamesOf(const Registry& registry)
{
    std::vector<std::wstring> names;
    for (const auto& item : registry.GetAll())
        names.push_back(item->GetName());
    return names;
}

bool IsConnected(const Item& item)
{
    return item.GetNameComponent()->SignalRename.has_connections();
}

TEST(Utf16Order, ComparesByUtf16CodeUnits)
{
    const std::wstring loneLead(1, static_cast<wchar_t>(0xD800));
    const struct {
        std::wstring left;
        std::wstring right;
        int sign;
    } cases[] = {
        {L"", L"", 0},
        {L"a", L"a", 0},
        {L"", L"a", -1},
        {L"ab", L"abc", -1},  // a proper prefix first
        {L"B", L"a", -1},     // upper case sorts before lower case
        {L"b", L"ab", 1},
        {L"\uD7FF", L"\U00010000", -1},
        {L"\U00010000", L"\uE000", -1},  // surrogates lie below U+E000
        {L"\U0010FFFF", L"\uFFFF", -1},
        {L"x\U00010000", L"x\uFFFD", -1},
        {L"\U00010000", L"\U00010001", -1},
        {L"\U00010400", L"\U000103FF", 1}, // the high surrogate decides first
        {loneLead, L"\U00010000", -1},      // a lone lead surrogate is a prefix of the pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        const int forward = Engine::CompareUtf16(c.left, c.right);
        const int backward = Engine::CompareUtf16(c.right, c.left);
        EXPECT_EQ((forward > 0) - (forward < 0), c.sign);
        EXPECT_EQ((backward > 0) - (backward < 0), -c.sign);
    }
}

TEST(BaseManagerSharedPtr, EmptyRegistryFindsNothing)
{
    Registry registry;
    EXPECT_TRUE(registry.GetAll().empty());
    EXPECT_EQ(registry.Get(L""), nullptr);
    EXPECT_EQ(registry.Get(L"a"), nullptr);
    EXPECT_FALSE(registry.RemoveByName(L"a"));
    EXPECT_FALSE(registry.Remove(MakeItem(L"a")));
    EXPECT_FALSE(registry.Remove(nullptr));
    EXPECT_FALSE(registry.Add(nullptr));
}

TEST(BaseManagerSharedPtr, ListsItemsInUtf16NameOrder)
{
    Registry registry;
    for (const wchar_t* name : {L"\uE000", L"b", L"\U00010000", L"ab", L"a", L"B"})
        ASSERT_TRUE(registry.Add(MakeItem(name)));
    const std::vector<std::wstring> expected = {L"B", L"a", L"ab", L"b", L"\U00010000", L"\uE000"};
    EXPECT_EQ(NamesOf(registry), expected);
}

TEST(BaseManagerSharedPtr, SecondItemOfATakenNameIsRefusedAndStaysUnconnected)
{
    Registry registry;
    const ItemPtr first = MakeItem(L"stone");
    const ItemPtr second = MakeItem(L"stone");
    EXPECT_TRUE(registry.Add(first));
    EXPECT_FALSE(registry.Add(second));
    EXPECT_FALSE(registry.Add(first));
    EXPECT_EQ(registry.Get(L"stone"), first);
    EXPECT_FALSE(IsConnected(*second));

    EXPECT_TRUE(second->SetName(L"pebble"));
    EXPECT_EQ(registry.Get(L"pebble"), nullptr);
    EXPECT_EQ(registry.GetAll().size(), 1u);
}

TEST(BaseManagerSharedPtr, UnnamedItemThrowsAndChangesNothing)
{
    Engine::BaseManagerSharedPtr<Engine::Object> registry;
    std::wstring message;
    try {
        registry.Add(std::make_shared<Engine::Object>());
    } catch (const Engine::error& e) {
        message = e.message;
    }
    EXPECT_EQ(message, L"Component \"class Engine::Name\" not found!");
    EXPECT_TRUE(registry.GetAll().empty());
}

TEST(BaseManagerSharedPtr, RenameToAFreeNameReKeysTheItem)
{
    Registry registry;
    const ItemPtr moving = MakeItem(L"a");
    registry.Add(moving);
    registry.Add(MakeItem(L"m"));

    EXPECT_TRUE(moving->SetName(L"z"));
    EXPECT_EQ(moving->GetName(), L"z");
    EXPECT_EQ(registry.Get(L"a"), nullptr);
    EXPECT_EQ(registry.Get(L"z"), moving);
    EXPECT_EQ(NamesOf(registry), (std::vector<std::wstring>{L"m", L"z"}));

    // Still connected under its new key: a further rename moves it again.
    EXPECT_TRUE(moving->SetName(L"b"));
    EXPECT_EQ(NamesOf(registry), (std::vector<std::wstring>{L"b", L"m"}));
}

TEST(BaseManagerSharedPtr, RenameToATakenNameIsRefusedAndKeepsTheOldName)
{
    Registry registry;
    const ItemPtr first = MakeItem(L"first");
    const ItemPtr second = MakeItem(L"second");
    registry.Add(first);
    registry.Add(second);

    EXPECT_FALSE(first->SetName(L"second"));
    EXPECT_EQ(first->GetName(), L"first");
    EXPECT_EQ(registry.Get(L"first"), first);
    EXPECT_EQ(registry.Get(L"second"), second);
    EXPECT_EQ(registry.GetAll().size(), 2u);

    EXPECT_TRUE(first->SetName(L"first"));
    EXPECT_EQ(registry.Get(L"first"), first);
}

TEST(BaseManagerSharedPtr, ItemInTwoRegistriesMovesInBoth)
{
    Registry one;
    Registry two;
    const ItemPtr item = MakeItem(L"old");
    one.Add(item);
    two.Add(item);
    EXPECT_TRUE(item->SetName(L"new"));
    EXPECT_EQ(one.Get(L"new"), item);
    EXPECT_EQ(two.Get(L"new"), item);
    EXPECT_EQ(one.Get(L"old"), nullptr);
    EXPECT_EQ(two.Get(L"old"), nullptr);
}

TEST(BaseManagerSharedPtr, FormerItemsAreDisconnectedAndFreeToRename)
{
    enum class Removal { ByName, ByObject, Clear, Destruction };
    for (const Removal removal : {Removal::ByName, Removal::ByObject, Removal::Clear, Removal::Destruction}) {
        SCOPED_TRACE(static_cast<int>(removal));
        auto registry = std::make_unique<Registry>();
        const ItemPtr item = MakeItem(L"item");
        const ItemPtr other = MakeItem(L"other");
        registry->Add(item);
        registry->Add(other);

        switch (removal) {
        case Removal::ByName: EXPECT_TRUE(registry->RemoveByName(L"item")); break;
        case Removal::ByObject: EXPECT_TRUE(registry->Remove(item)); break;
        case Removal::Clear: registry->Clear(); break;
        case Removal::Destruction: registry.reset(); break;
        }
        EXPECT_FALSE(IsConnected(*item));
        EXPECT_TRUE(item->SetName(L"other"));
        if (registry) {
            EXPECT_EQ(registry->Get(L"item"), nullptr);
            EXPECT_EQ(registry->Get(L"other"), removal == Removal::Clear ? nullptr : other);
        }
    }
}

TEST(BaseManagerSharedPtr, RemoveOfAnImpostorWithTheSameNameChangesNothing)
{
    Registry registry;
    const ItemPtr registered = MakeItem(L"tile");
    registry.Add(registered);
    EXPECT_FALSE(registry.Remove(MakeItem(L"tile")));
    EXPECT_EQ(registry.Get(L"tile"), registered);
    EXPECT_TRUE(IsConnected(*registered));
}

TEST(BaseManagerSharedPtr, RemovedItemLivesOnWhileHeldElsewhere)
{
    Registry registry;
    ItemPtr item = MakeItem(L"kept");
    const std::weak_ptr<Item> watch = item;
    registry.Add(item);
    item.reset();
    EXPECT_FALSE(watch.expired());
    registry.RemoveByName(L"kept");
    EXPECT_TRUE(watch.expired());
}

// A registry whose names ignore case: Add asks the overridable Get whether a name is taken.
class CaseBlindRegistry : public Registry {
public:
    ItemPtr Get(const std::wstring& name) const override
    {
        for (const auto& item : GetAll()) {
            if (Lowered(item->GetName()) == Lowered(name))
                return item;
        }
        return nullptr;
    }

private:
    static std::wstring Lowered(std::wstring text)
    {
        std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
        return text;
    }
};

TEST(BaseManagerSharedPtr, AddAsksTheOverriddenGetWhetherANameIsTaken)
{
    CaseBlindRegistry registry;
    EXPECT_TRUE(registry.Add(MakeItem(L"Menu")));
    EXPECT_FALSE(registry.Add(MakeItem(L"MENU")));
}

TEST(BaseManagerSharedPtr, ConcurrentAddsOfOneNameAdmitExactlyOne)
{
    constexpr int kThreads = 8;
    constexpr int kNames = 200;
    Registry registry;
    std::vector<std::vector<ItemPtr>> offered(kThreads);
    std::atomic<int> admitted{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        for (int n = 0; n < kNames; ++n)
            offered[t].push_back(MakeItem(std::to_wstring(n)));
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (const auto& item : offered[t]) {
                if (registry.Add(item))
                    ++admitted;
                registry.Get(item->GetName());
            }
        });
    }
    go.store(true);
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(admitted.load(), kNames);
    const auto all = registry.GetAll();
    ASSERT_EQ(all.size(), std::size_t(kNames));
    int connected = 0;
    for (const auto& list : offered)
        connected += static_cast<int>(std::count_if(list.begin(), list.end(), [](const ItemPtr& i) { return IsConnected(*i); }));
    EXPECT_EQ(connected, kNames);
    for (const auto& item : all)
        EXPECT_TRUE(IsConnected(*item));
}

TEST(BaseManagerSharedPtrMember, WorksAsAMemberBesideAnother)
{
    struct Holder {
        Engine::BaseManagerSharedPtrMember<Item> globals;
        Engine::BaseManagerSharedPtrMember<Item> locals;
    } holder;
    const ItemPtr global = MakeItem(L"volume");
    EXPECT_TRUE(holder.globals.Add(global));
    EXPECT_TRUE(holder.locals.Add(MakeItem(L"volume")));
    EXPECT_TRUE(global->SetName(L"music"));
    EXPECT_EQ(holder.globals.Get(L"music"), global);
    EXPECT_NE(holder.locals.Get(L"volume"), nullptr);
}

} // namespace
