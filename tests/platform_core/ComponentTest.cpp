// TComponent: ownership, early destruction and unique names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Classes.h"

namespace {

// Records the order in which components are destroyed.
class Logged : public TComponent {
public:
    Logged(TComponent* owner, std::vector<std::string>& log, std::string id)
        : TComponent(owner), FLog(log), FId(std::move(id)) {}
    ~Logged() override { FLog.push_back(FId); }

private:
    std::vector<std::string>& FLog;
    std::string FId;
};

}  // namespace

TEST(Component, OwnerFreesWhatItStillOwnsOnce) {
    std::vector<std::string> log;
    auto* owner = new Logged(nullptr, log, "owner");
    auto* a = new Logged(owner, log, "a");
    new Logged(a, log, "a.child");
    auto* b = new Logged(owner, log, "b");
    new Logged(owner, log, "c");
    EXPECT_EQ(owner->ComponentCount(), 3);
    delete b;   // freed first: leaves the owner's list
    EXPECT_EQ(owner->ComponentCount(), 2);
    auto* moved = new Logged(nullptr, log, "moved");
    owner->InsertComponent(moved);
    owner->RemoveComponent(moved);   // given up again: the owner must not free it
    EXPECT_EQ(moved->Owner(), nullptr);
    delete owner;
    EXPECT_EQ(log, (std::vector<std::string>{"b", "owner", "c", "a", "a.child"}));
    delete moved;
}

TEST(Component, NamesAreUniqueAmongTheOwnersComponentsIgnoringCase) {
    TComponent owner;
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Image1");
    EXPECT_THROW(b->SetName("IMAGE1"), EComponentError);
    EXPECT_EQ(b->Name(), "");
    b->SetName("Image2");
    a->SetName("image1");   // its own name in another case is no clash
    EXPECT_EQ(owner.FindComponent("IMAGE2"), b);
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    a->SetName("");
    b->SetName("");         // any number of unnamed components
    EXPECT_EQ(owner.FindComponent("image1"), nullptr);

    TComponent loose;       // without an owner every name is free
    loose.SetName("Image2");
    loose.SetLoading(true);
    EXPECT_TRUE(loose.ComponentState() & csLoading);
    loose.Loaded();
    EXPECT_FALSE(loose.ComponentState() & csLoading);
}
