#include "platform/core/finders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ff {
namespace {

struct Host : Component {};

TEST(EngineFinders, SeeActiveObjectsOnlyInSceneOrder) {
  Engine engine;
  SceneObject& a = SceneObject::Create("Zed");
  a.SetTag("Enemy");
  SceneObject& b = SceneObject::Create("Zed");
  b.SetTag("Enemy");
  SceneObject& hidden = SceneObject::Create("Hidden");
  hidden.SetTag("Enemy");
  hidden.Add<Host>();
  hidden.SetActive(false);
  EXPECT_EQ(Find("Zed"), &a);
  EXPECT_EQ(Find("Hidden"), nullptr);
  EXPECT_EQ(FindAllWithTag("Enemy"), (std::vector<SceneObject*>{&a, &b}));
  EXPECT_EQ(FindObjectOfType<Host>(), nullptr);
  b.Add<Host>();
  EXPECT_EQ(FindObjectOfType<Host>(), b.Get<Host>());
  a.SetActive(false);
  EXPECT_EQ(FindWithTag("Enemy"), &b);
}

// A tag lookup keeps its object while the walk would still give it, and walks again once the
// object is inactive, retagged or gone.
TEST(EngineFinders, TagLookupKeepsItsObjectUntilItStopsQualifying) {
  Engine engine;
  TagLookup view("MainCamera");
  EXPECT_EQ(view.Find(), nullptr);
  SceneObject& first = SceneObject::Create("First");
  first.SetTag("MainCamera");
  SceneObject& parent = SceneObject::Create("Parent");
  SceneObject& second = SceneObject::Create("Second", &parent);
  second.SetTag("MainCamera");
  EXPECT_EQ(view.Find(), &first);
  first.SetActive(false);
  EXPECT_EQ(view.Find(), &second);
  first.SetActive(true);
  EXPECT_EQ(view.Find(), &second);  // kept while it qualifies
  parent.SetActive(false);
  EXPECT_EQ(view.Find(), &first);
  parent.SetActive(true);
  first.SetTag("Untagged");
  EXPECT_EQ(view.Find(), &second);
  Remove(parent);
  EXPECT_EQ(view.Find(), &second);  // seen until the frame ends, as FindWithTag sees it
  engine.Frame(Clock::kFrameSeconds);
  EXPECT_EQ(view.Find(), nullptr);
  EXPECT_EQ(FindWithTag("MainCamera"), nullptr);
}

// A component lookup answers as object.Get<T>() does: the first T, also once another is added,
// and the asked object's own when asked about another one.
TEST(EngineFinders, ComponentLookupAnswersAsGet) {
  Engine engine;
  SceneObject& a = SceneObject::Create("A");
  SceneObject& b = SceneObject::Create("B");
  ComponentLookup<Host> lookup;
  EXPECT_EQ(lookup.Get(a), nullptr);
  Host& first = a.Add<Host>();
  EXPECT_EQ(lookup.Get(a), &first);  // found once there is one
  a.Add<Host>();
  EXPECT_EQ(lookup.Get(a), &first);
  EXPECT_EQ(lookup.Get(a), a.Get<Host>());
  Host& other = b.Add<Host>();
  EXPECT_EQ(lookup.Get(b), &other);
  Remove(b);
  engine.Frame(Clock::kFrameSeconds);
  EXPECT_EQ(lookup.Get(a), &first);
}

// Sorting a type's own list into scene order gives the walk's order: roots in scene order,
// each object before its children, several components of one object in their order.
TEST(EngineFinders, SortInSceneOrderGivesTheWalksOrder) {
  Engine engine;
  SceneObject& a = SceneObject::Create("A");
  SceneObject& b = SceneObject::Create("B");
  SceneObject& a1 = SceneObject::Create("A1", &a);
  SceneObject& a2 = SceneObject::Create("A2", &a);
  SceneObject& a11 = SceneObject::Create("A11", &a1);
  SceneObject& c = SceneObject::Create("C");
  std::vector<Host*> made;  // in an order unlike the scene's
  for (SceneObject* o : {&c, &a11, &b, &a2, &a, &a1, &a11, &b}) made.push_back(&o->Add<Host>());
  b.GetTransform().SetParent(&a2.GetTransform());  // moved under an earlier root's child
  const std::vector<Host*> walked = FindObjectsOfType<Host>();
  ASSERT_EQ(walked.size(), made.size());
  std::vector<Host*> sorted = made;
  SortInSceneOrder(sorted);
  EXPECT_EQ(sorted, walked);
  std::reverse(made.begin(), made.end());
  SortInSceneOrder(made);
  EXPECT_EQ(made, walked);
  // A few items among many roots without any, older and newer, and a child made a root (it goes
  // to the end of the roots): the same order as the walk.
  for (int i = 0; i < 20; ++i) SceneObject::Create("Empty" + std::to_string(i));
  SceneObject& d = SceneObject::Create("D");
  SceneObject& d1 = SceneObject::Create("D1", &d);
  for (int i = 20; i < 40; ++i) SceneObject::Create("Empty" + std::to_string(i));
  std::vector<Host*> few = {&d1.Add<Host>(), &a1.Add<Host>(), &d.Add<Host>()};
  d1.GetTransform().SetParent(nullptr);
  SceneObject::Create("Newest");
  std::vector<Host*> expected;
  for (Host* h : FindObjectsOfType<Host>())
    if (std::find(few.begin(), few.end(), h) != few.end()) expected.push_back(h);
  ASSERT_EQ(expected.size(), few.size());
  SortInSceneOrder(few);
  EXPECT_EQ(few, expected);
  EXPECT_EQ(few.front()->Object().Name(), "A1");
  EXPECT_EQ(few.back()->Object().Name(), "D1");
}

TEST(EngineFinders, FindsByPathFromARoot) {
  Engine engine;
  SceneObject& root = SceneObject::Create("Canvas");
  SceneObject& panel = SceneObject::Create("pausePanel", &root);
  SceneObject& button = SceneObject::Create("Resume", &panel);
  EXPECT_EQ(Find("Canvas/pausePanel/Resume"), &button);
  EXPECT_EQ(Find("Resume"), &button);
  EXPECT_EQ(Find("Canvas/Resume"), nullptr);  // a path names every step
  panel.SetActive(false);
  EXPECT_EQ(Find("Canvas/pausePanel/Resume"), nullptr);
}

// Walks nest (a finder inside a walk's callback) and a walk that stopped early leaves nothing
// behind for the next one.
TEST(EngineFinders, WalksNestAndStartAfreshEachTime) {
  Engine engine;
  std::vector<std::string> names = {"A", "B", "C"};
  for (const std::string& n : names) {
    SceneObject& o = SceneObject::Create(n);
    o.SetTag("Crate");
    SceneObject::Create(n + "1", &o).SetTag("Crate");
  }
  const std::vector<std::string> order = {"A", "A1", "B", "B1", "C", "C1"};
  std::vector<std::string> outer;
  std::vector<size_t> innerCounts;
  Engine::Current().ForEachObject([&](SceneObject& o) {
    outer.push_back(o.Name());
    innerCounts.push_back(FindAllWithTag("Crate").size());
    EXPECT_EQ(Find("C1")->Name(), "C1");  // a third level, walked to the end
    return true;
  });
  EXPECT_EQ(outer, order);
  EXPECT_EQ(innerCounts, std::vector<size_t>(order.size(), order.size()));

  EXPECT_EQ(Find("A")->Name(), "A");  // stops at once, leaving the rest of its stack
  std::vector<std::string> again;
  Engine::Current().ForEachObject([&](SceneObject& o) {
    again.push_back(o.Name());
    return true;
  });
  EXPECT_EQ(again, order);
}

}  // namespace
}  // namespace ff
