/*
 * Exercises tables of rows that describe the fields, saved keys and handlers of a type. Two sample
 * types supply the tables: a component, whose inspected fields show up in the state registry while
 * an instance lives, and a struct of static fields, whose table exists as long as an object of it
 * does. The tests create such an object, then reset the fields, look up keys and bounds, or step
 * an engine and go through the registry. Descriptions are listed process-wide and the static
 * fields are shared, so a test has to leave the fields at their starting values for the next one.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StateRegistry.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

// A component described with each kind of per-component row.
class Described : public Component {
  // Declares the static `description` that is defined below the class.
  ENGINE_COMPONENT(Described)
 public:
  float tint = 0;
  int taps = 0;
  std::string note;
  // A pointer is accepted as a field but cannot be inspected, which the death test makes use of.
  SceneObject* other = nullptr;
  void Tap(int n) { taps += n; }
};

// `tint` is a Field with the Inspected mark, `taps` uses the row that is inspected from the
// outset, and `note` has no mark, so a live component registers the first two and not the third.
const Description Described::description{kTypeName, {
    Field("tint", &Described::tint).Inspected(),
    Inspected("taps", &Described::taps),
    Field("note", &Described::note),
    Field("other", &Described::other),
    Bind("Tap", &Described::Tap),
}};

// Class-level fields and saved keys, described for as long as a test needs them (every
// description takes part in the game's saving while it exists).
struct ClassLevel {
  static inline int level = 3;
  static inline std::vector<int> states = {1, 0, 0};
  static inline float speed = 0.5f;
  static inline bool flag = false;
  // The bounds depend on the position: the first entry must be at least 1, while the later ones
  // may be 0.
  static Bounds StateRange(size_t index) { return index == 0 ? Bounds{1, 4} : Bounds{0, 4}; }
  // A non-static member, so the table joins the process-wide list with the object and leaves with
  // it. Two ClassLevel objects alive at once would describe each key twice, which stops the
  // program. The Pref row has a key, a type and a default but no field behind it.
  const Description description{"ClassLevel", {
      ClassField("level", &level).Saved("describedLevel").Range(0, 12),
      ClassField("states", &states).Saved("describedStates").Length(3, 3).EntryRange(StateRange).KeptByNewGame(),
      ClassField("speed", &speed).Saved("describedSpeed"),
      ClassField("flag", &flag),
      Pref("describedMark", SavedType::Text, std::string("none")),
  }};
};

TEST(DescriptionTest, ClassFieldsResetToTheirStartUpValuesAndRegisterUnderTheTypeName) {
  const ClassLevel described;
  // The table receives only addresses, so it takes the starting values from what the fields hold
  // when it is built. These writes must therefore come after `described`; done earlier, they would
  // make 9 the value to return to.
  ClassLevel::level = 9;
  ClassLevel::states = {};
  ClassLevel::speed = 7;
  ClassLevel::flag = true;
  Description::ResetAll();
  EXPECT_EQ(ClassLevel::level, 3);
  EXPECT_EQ(ClassLevel::states, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(ClassLevel::speed, 0.5f);
  // This field has no saved key, so being reset does not depend on being saved.
  EXPECT_FALSE(ClassLevel::flag);
  EXPECT_EQ(Description::NewGame(&ClassLevel::states), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(Description::KeyOf(&ClassLevel::level), "describedLevel");

  // A registry of its own starts empty, unlike the shared one behind State(), so its names can be
  // compared as a complete list.
  StateRegistry r;
  described.description.RegisterClassFields(r);
  // The names come back sorted, not in table order, and describedMark is absent because no field
  // holds it.
  EXPECT_EQ(r.Names(), (std::vector<std::string>{"ClassLevel.flag", "ClassLevel.level", "ClassLevel.speed",
                                                 "ClassLevel.states"}));
  Described::description.RegisterClassFields(r);
  EXPECT_EQ(r.Names().size(), 4u) << "per-component fields wait for a component";

  // Counted here instead of written as a number, because static tables such as Described's are in
  // the list too.
  const size_t all = Description::All().size();
  {
    static int gone = 0;
    const Description temporary{"Temporary", {ClassField("gone", &gone)}};
    EXPECT_EQ(Description::All().size(), all + 1);
  }
  EXPECT_EQ(Description::All().size(), all) << "a description leaves All() with its life";
}

// What load-time checks read: each saved key's type, bounds and new-game value, with the keys
// no field holds among them.
TEST(DescriptionTest, SavedKeysCarryTheirTypeAndValidValues) {
  const ClassLevel described;
  const SavedKey* lvl = Description::FindSaved("describedLevel");
  const SavedKey* st = Description::FindSaved("describedStates");
  const SavedKey* sp = Description::FindSaved("describedSpeed");
  const SavedKey* mark = Description::FindSaved("describedMark");
  // Everything below dereferences these pointers, and FindSaved gives null for a key it does not
  // know.
  ASSERT_TRUE(lvl && st && sp && mark);
  EXPECT_EQ(Description::FindSaved("flag"), nullptr) << "an unsaved field has no key";

  EXPECT_EQ(lvl->type, SavedType::Int);
  EXPECT_EQ(st->type, SavedType::IntList);
  EXPECT_EQ(sp->type, SavedType::Float);
  EXPECT_EQ(mark->type, SavedType::Text);
  // std::get throws when the variant holds another type, so this also checks that the default is
  // stored as text.
  EXPECT_EQ(std::get<std::string>(mark->newGame), "none");
  EXPECT_EQ(std::get<int>(lvl->newGame), 3);
  EXPECT_TRUE(st->keptByNewGame);
  EXPECT_FALSE(lvl->keptByNewGame);

  // Both ends of Range(0, 12) are allowed, so 12 passes and 13 does not.
  struct Case {
    double v;
    bool level, speed;
  } numbers[] = {{0, true, true}, {12, true, true}, {-1, false, true}, {13, false, true},
                 {std::numeric_limits<double>::infinity(), false, true}};
  for (const Case& c : numbers) {
    EXPECT_EQ(lvl->range.Contains(c.v), c.level) << c.v;
    EXPECT_EQ(sp->range.Contains(c.v), c.speed) << c.v << ": an open range takes any number";
  }
  EXPECT_EQ(lvl->range.Clamp(-5), 0);
  EXPECT_EQ(lvl->range.Clamp(40), 12);

  // Length and entry bounds apply together: {0, 0, 0} fails at index 0, {1, 5, 0} at index 1
  // because 5 is above 4, and the last two lists have two and four entries instead of three.
  struct ListCase {
    std::vector<int> list;
    bool valid;
  } lists[] = {{{1, 0, 4}, true}, {{0, 0, 0}, false}, {{1, 5, 0}, false}, {{1, 0}, false}, {{1, 0, 0, 0}, false}};
  for (const ListCase& c : lists) EXPECT_EQ(st->Valid(c.list), c.valid) << ::testing::PrintToString(c.list);

  size_t rows = 0;
  // SavedRows() covers other descriptions as well. Comparing the address of the type name, not its
  // text, picks the rows of this very object.
  for (const DescriptionRow* row : Description::SavedRows())
    if (&row->owner() == &described.description.typeName()) ++rows;
  EXPECT_EQ(rows, 4u) << "three saved fields and one key of its own";
}

// Fields, inspection and handlers of a live component come from the same table.
TEST(DescriptionTest, AComponentsInspectedFieldsLiveWithItAndItsHandlersAreFoundByName) {
  TestEngine t;
  SceneObject* o = t.scene().Create("thing");
  auto* d = o->AddComponent<Described>();
  // The registry is looked at only after a step, here and again after Destroy, so the test says
  // nothing about the moments between.
  t.engine.Step();
  ASSERT_TRUE(State().Has("Described.tint"));
  ASSERT_TRUE(State().Has("Described.taps"));
  EXPECT_FALSE(State().Has("Described.note")) << "a file field is not inspected unless marked";

  std::string why;
  // The registry parses the value from text; 0.25 is exact in binary, which allows the plain
  // comparison that follows.
  ASSERT_TRUE(State().Set("Described.tint", "0.25", &why)) << why;
  EXPECT_EQ(d->tint, 0.25f);

  // The handler belongs to the type, not to one object, so the component is passed in with each
  // call.
  const Handler* tap = d->Handlers()->Find("Tap");
  ASSERT_NE(tap, nullptr);
  (*tap)(*d, 3);
  // No step has run since the call, so the registry reads the live field and not a copy made at
  // registration.
  EXPECT_EQ(State().Get("Described.taps"), 3);
  EXPECT_EQ(d->Handlers()->Find("tap"), nullptr) << "names are exact";

  // From here on `o` and `d` must not be used; the checks go by registry name instead.
  t.scene().Destroy(o);
  t.engine.Step();
  EXPECT_FALSE(State().Has("Described.tint")) << "gone with its component";
  EXPECT_FALSE(State().Has("Described.taps"));
}

// Mistakes in a table stop the program at start-up with the field named.
TEST(DescriptionDeathTest, AMisdescribedRowStopsAtOnce) {
  // EXPECT_DEATH runs its statement in a child process and matches the text against what that
  // prints to stderr, so a stop does not end the test and nothing described there stays in this
  // process.
  static bool on = false;
  EXPECT_DEATH(ClassField("on", &on).Saved("onKey"), "on: only int, float, text and int-list fields can be saved");
  EXPECT_DEATH(ClassField("on", &on).Range(0, 1), "on: a range needs a saved key");
  EXPECT_DEATH(Field("note", &Described::note).Saved("noteKey"), "note: only class-level fields are saved");
  EXPECT_DEATH(Field("other", &Described::other).Inspected(), "other: the state registry cannot show this field");
  EXPECT_DEATH(ClassField("level", &ClassLevel::level).Saved("k").Length(1, 2), "level: only a list has a length");
  // The outer parentheses keep the macro from splitting its arguments at the commas inside the
  // braces. A fault found in the finished table is reported with the type, as Twice.on, while a
  // single row reports the bare field name.
  EXPECT_DEATH((Description{"Twice", {ClassField("on", &on), ClassField("on", &on)}}), "Twice.on is listed twice");
  // Has to be alive so that describedLevel is already taken: this clash lies between two
  // descriptions, not inside one table.
  const ClassLevel described;
  EXPECT_DEATH((Description{"Again", {Pref("describedLevel", SavedType::Int, 0)}}),
               "Again.describedLevel: the key describedLevel is described twice");
}

}  // namespace
