/*
 * Drives the interface widgets and their pictures without a window, and checks what a player's
 * actions and pointer input do to them. Tests that need a scene set up an engine first, since
 * scene objects and UiService::Current() belong to the current engine, then build a small scene,
 * act through the service or the widget, and compare state with what the listeners recorded. Time
 * moves only when a test runs frames, so queued actions, clips and gliding advance at known
 * points. Screen points have y down and canvas units y up; at 1280 x 720 one pixel is one canvas
 * unit, which keeps the expected numbers short.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "platform/animation/animation_service.h"
#include "platform/animation/clip.h"
#include "platform/animation/clip_player.h"
#include "platform/core/engine.h"
#include "platform/core/engine_with.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drop_down.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/panel.h"
#include "platform/ui/reach.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/touch_area.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_service.h"

namespace ff {
namespace {

// A canvas with a panel holding one button, placed at the canvas centre.
struct Menu {
  // Members are initialised in the order they are declared, so the engine has to stand first: the
  // Create calls and UiService::Current() below need a current engine.
  EngineWith<UiService> engine;
  SceneObject& canvas = SceneObject::Create("Canvas");
  SceneObject& panelObject = SceneObject::Create("mainPanel", &canvas);
  SceneObject& buttonObject = SceneObject::Create("PlayButtonEvent", &panelObject);
  Panel& panel = panelObject.Add<Panel>();
  Button& button = buttonObject.Add<Button>();
  int clicks = 0;
  UiService& ui = UiService::Current();

  Menu() {
    canvas.Add<Canvas>();
    RectOf(panelObject).Stretch();
    RectOf(buttonObject).Place({0, 0}, {200, 80});
    // The listener holds this, so a Menu has to stay where it was built; a copy would go on
    // counting clicks in the original.
    button.onClick.AddListener([this] { ++clicks; });
  }
};

// Runs each way of blocking a button through both routes, the direct Click and a pointer press
// with release, so that the two cannot drift apart in what they accept.
TEST(UiReach, ClickReachesOnlyAButtonAPlayerCouldUse) {
  struct Case {
    const char* what;
    void (*setup)(Menu&);
    bool reaches;
    const char* reason;  // part of the refusal
  };
  const Case cases[] = {
      {"plain", [](Menu&) {}, true, ""},
      {"panel input off", [](Menu& m) { m.panel.SetInput(false); }, false,
       "whose input is switched off"},
      {"panel input off but panel disabled",
       [](Menu& m) {
         // A panel's input switch counts only while the panel component is enabled, so disabling
         // the panel lets the click through again although its input is still off.
         m.panel.SetInput(false);
         m.panel.SetEnabled(false);
       },
       true, ""},
      {"own panel input off", [](Menu& m) { m.buttonObject.Add<Panel>().SetInput(false); }, false,
       "has its input switched off"},
      {"not interactable", [](Menu& m) { m.button.interactable = false; }, false,
       "not interactable"},
      {"button inactive", [](Menu& m) { m.buttonObject.SetActive(false); }, false, "is inactive"},
      {"panel hidden", [](Menu& m) { m.panel.SetVisible(false); }, false,
       "inside the inactive 'mainPanel'"},
      {"canvas inactive", [](Menu& m) { m.canvas.SetActive(false); }, false,
       "inside the inactive 'Canvas'"},
      {"button disabled", [](Menu& m) { m.button.SetEnabled(false); }, false, "disabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each case keeps one case's switched-off panel or inactive object from
    // leaking into the next.
    Menu m;
    c.setup(m);
    const std::string why = m.ui.Click(m.button).Error();
    EXPECT_EQ(why.empty(), c.reaches) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(m.clicks, c.reaches ? 1 : 0);
    // A press and release by pointer at the button's centre follows the same rule.
    Vec2 centre = ScreenRectOf(m.buttonObject, m.ui.ScreenSize()).Center();
    m.ui.PointerDown(centre);
    m.ui.PointerUp(centre);
    // The count goes on from the direct click above: 1 + 1 = 2 where the button is reachable, and
    // still 0 where it is not.
    EXPECT_EQ(m.clicks, c.reaches ? 2 : 0);
  }
}

TEST(UiReach, PointerClickNeedsReleaseOverTheSameButton) {
  Menu m;
  // The button is 200 x 80 around (640, 360), so it spans x 540 to 740. Adding its width to the
  // centre gives x = 840, well outside.
  Rect r = ScreenRectOf(m.buttonObject, m.ui.ScreenSize());
  m.ui.PointerDown(r.Center());
  m.ui.PointerUp(r.Center() + Vec2{r.width, 0});  // let go beside it
  EXPECT_EQ(m.clicks, 0);
  m.ui.PointerDown(r.Center() + Vec2{r.width, 0});  // pressed beside it
  m.ui.PointerUp(r.Center());
  EXPECT_EQ(m.clicks, 0);
}

TEST(UiReach, QueuedActionsWaitForTheInterfacePhase) {
  Menu m;
  // The action runs in a later frame, when the button could already be gone, so the closure keeps
  // a Ref and looks the button up when it runs instead of holding a plain reference.
  Ref<Button> target(m.button);
  m.ui.Queue([target](UiService& ui) {
    Button* b = target.Get();
    ASSERT_TRUE(b);
    EXPECT_TRUE(ui.Click(*b).Ok());
  });
  EXPECT_EQ(m.clicks, 0);
  m.engine.Frame(Clock::kFrameSeconds);
  EXPECT_EQ(m.clicks, 1);
  // A second frame shows that the queue is emptied on delivery: an action left in it would click
  // again and give 2.
  m.engine.Frame(Clock::kFrameSeconds);
  EXPECT_EQ(m.clicks, 1);
}

TEST(UiReach, TopmostReachableWidgetTakesThePointer) {
  Menu m;
  SceneObject& overObject = SceneObject::Create("Over", &m.canvas);  // later sibling: drawn on top
  Button& over = overObject.Add<Button>();
  // 50 x 50 around the same centre lies wholly inside the 200 x 80 button, so the point tested
  // below is over both widgets and only the drawing order decides.
  RectOf(overObject).Place({0, 0}, {50, 50});
  int overClicks = 0;
  over.onClick.AddListener([&] { ++overClicks; });
  Vec2 centre = ScreenRectOf(m.buttonObject, m.ui.ScreenSize()).Center();
  EXPECT_EQ(m.ui.HitTest(centre), &overObject);
  over.interactable = false;  // an unusable widget on top still catches the press
  EXPECT_EQ(m.ui.HitTest(centre), nullptr);
  overObject.SetActive(false);  // gone from the screen: the press reaches the button beneath
  EXPECT_EQ(m.ui.HitTest(centre), &m.buttonObject);
  m.ui.PointerDown(centre);
  m.ui.PointerUp(centre);
  EXPECT_EQ(overClicks, 0);
  EXPECT_EQ(m.clicks, 1);
}

// Hit testing takes the topmost picture that catches presses, then asks which widget it belongs
// to. The backdrop belongs to none and so blocks with null, while the label inside the button
// stands for the button.
TEST(UiReach, PicturesCatchPressesUnlessTheirPanelLetsThemThrough) {
  Menu m;
  // A description panel with a full-screen backdrop over the menu.
  SceneObject& popup = SceneObject::Create("DiscriptionPanel", &m.canvas);
  RectOf(popup).Stretch();
  Panel& popupPanel = popup.Add<Panel>();
  popup.Add<Image>();
  SceneObject& label =
      SceneObject::Create("Label", &m.buttonObject);  // a button's own picture child
  RectOf(label).Stretch();
  label.Add<Image>();
  Vec2 centre = ScreenRectOf(m.buttonObject, m.ui.ScreenSize()).Center();
  EXPECT_EQ(m.ui.HitTest(centre), nullptr);
  popupPanel.SetInput(false);
  EXPECT_EQ(m.ui.HitTest(centre),
            &m.buttonObject);  // through the panel, the label goes to its button
  popupPanel.SetInput(true);
  // The second way to let presses through: the panel takes input again, but its picture no longer
  // counts as a target, so the menu beneath is reached.
  popup.Get<Image>()->raycastTarget = false;
  EXPECT_EQ(m.ui.HitTest(centre), &m.buttonObject);
}

TEST(UiRect, ScreenRectFollowsAnchorsPivotScaleAndWindow) {
  EngineWith<UiService> engine;
  SceneObject& canvas = SceneObject::Create("Canvas");
  canvas.Add<Canvas>();  // 1280 x 720
  SceneObject& box = SceneObject::Create("Box", &canvas);
  UiRect& r = RectOf(box);
  // With both anchors on one point the parent's size adds nothing, so sizeDelta is the box's size
  // itself: 100 x 50.
  r.anchorMin = r.anchorMax = {0, 1};  // top-left corner
  r.pivot = {0, 1};
  r.anchoredPosition = {10, -20};
  r.sizeDelta = {100, 50};
  EXPECT_EQ(r.ScreenRect({1280, 720}), (Rect{10, 20, 100, 50}));
  // Twice the window in both directions gives a scale factor of 2, which doubles position and size
  // alike.
  EXPECT_EQ(r.ScreenRect({2560, 1440}), (Rect{20, 40, 200, 100}));
  // Canvas units count from the bottom: the top edge is at 720 - 20 = 700 and the box is 50 high,
  // so its lower edge is at 650.
  EXPECT_EQ(r.CanvasRect(), (Rect{10, 650, 100, 50}));

  SceneObject& child = SceneObject::Create("Child", &box);
  // Stretched with insets of 5 on every side, the child is 100 - 10 = 90 wide and 50 - 10 = 40
  // high, and starts 5 further in than its parent.
  RectOf(child).Stretch({5, 5}, {5, 5});
  EXPECT_EQ(RectOf(child).Size(), (Vec2{90, 40}));
  EXPECT_EQ(ScreenRectOf(child, {1280, 720}), (Rect{15, 25, 90, 40}));

  // A panel's scale shrinks it and its children about its pivot (the top-left corner here).
  box.Add<Panel>().SetAnimatedValue("scale", 0.5f);
  EXPECT_EQ(r.ScreenRect({1280, 720}), (Rect{10, 20, 50, 25}));
  // The child's inset shrinks with its size: 5 * 0.5 = 2.5 from the parent's corner at (10, 20)
  // gives (12.5, 22.5), and 90 x 40 becomes 45 x 20.
  EXPECT_EQ(ScreenRectOf(child, {1280, 720}), (Rect{12.5f, 22.5f, 45, 20}));
}

// At 640 x 720 the width asks for 640 / 1280 = 0.5 and the height for 720 / 720 = 1. The setting
// moves between the two, 0 for width and 1 for height.
TEST(UiRect, CanvasMatchesWidthOrHeight) {
  EngineWith<UiService> engine;
  SceneObject& o = SceneObject::Create("Canvas");
  Canvas& c = o.Add<Canvas>();
  c.matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(c.ScaleFactor({640, 720}), 0.5f);
  c.matchWidthOrHeight = 1;
  EXPECT_FLOAT_EQ(c.ScaleFactor({640, 720}), 1.0f);
  c.matchWidthOrHeight = 0.5f;
  // Halfway is the geometric mean, sqrt(0.5 * 1) = 0.7071, not the plain average of 0.75.
  EXPECT_NEAR(c.ScaleFactor({640, 720}), 0.70710678f, 1e-6f);
  // Converting flips y, so 100 pixels from the top become 720 - 100 = 620 units from the bottom;
  // converting back must give the starting point.
  Vec2 p = c.ScreenToCanvas({100, 100}, {1280, 720});
  EXPECT_EQ(p, (Vec2{100, 620}));
  EXPECT_EQ(c.CanvasToScreen(p, {1280, 720}), (Vec2{100, 100}));
}

TEST(UiDropDown, ChangeCallsBackWithTheNewEntryAndShowsIt) {
  EngineWith<UiService> engine;
  SceneObject& o = SceneObject::Create("DrobdownList");
  SceneObject& caption = SceneObject::Create("Label", &o);
  Text& label = caption.Add<Text>();
  DropDown& d = o.Add<DropDown>();
  d.captionText = Ref<Text>(label);
  // The caption is linked before the entries are added, and it shows entry 0 without anyone having
  // chosen it.
  d.AddOptions({"Choose", "0", "3", "6"});
  EXPECT_EQ(label.text, "Choose");
  std::vector<int> heard;
  d.onValueChanged.AddListener([&](int v) { heard.push_back(v); });

  // Choose takes the position in the list, not the text: position 2 is the entry reading "3".
  EXPECT_TRUE(UiService::Current().Choose(d, 2).Ok());
  EXPECT_EQ(heard, std::vector<int>{2});
  EXPECT_EQ(d.Value(), 2);
  EXPECT_EQ(label.text, "3");
  EXPECT_TRUE(UiService::Current().Choose(d, 2).Ok());  // the same entry is no change
  EXPECT_EQ(heard, std::vector<int>{2});

  // Four entries have positions 0 to 3, so -1 and 4 are the nearest wrong values on each side. A
  // player's choice out of range is refused, unlike the silent setter below, which clamps.
  for (int bad : {-1, 4}) {
    const std::string why = UiService::Current().Choose(d, bad).Error();
    EXPECT_NE(why.find("has no entry"), std::string::npos) << why;
  }
  EXPECT_EQ(d.Value(), 2);
  EXPECT_EQ(heard, std::vector<int>{2});

  d.SetValueWithoutNotify(9);  // clamped, silent
  EXPECT_EQ(d.Value(), 3);
  EXPECT_EQ(label.text, "6");
  EXPECT_EQ(heard, std::vector<int>{2});
}

struct Counter : Component {
  int calls = 0;
  void Hit() { ++calls; }
};

TEST(UiCallbacks, MethodListenersEndWithTheirTarget) {
  EngineWith<UiService> engine;
  SceneObject& o = SceneObject::Create("Drop");
  DropDown& d = o.Add<DropDown>();
  d.AddOptions({"a", "b"});
  SceneObject& owner = SceneObject::Create("Manager");
  Counter& counter = owner.Add<Counter>();
  d.onValueChanged.AddListener(counter, &Counter::Hit);  // takes no argument: the entry is dropped
  d.SetValue(1);
  EXPECT_EQ(counter.calls, 1);
  // counter is a plain reference into the removed object, so the test does not read it after this
  // point.
  Remove(owner);
  engine.Frame(Clock::kFrameSeconds);
  d.SetValue(0);  // the listener's target is gone: nothing runs, nothing crashes
  EXPECT_EQ(d.onValueChanged.ListenerCount(), 1u);
}

TEST(UiSlider, ValueIsClampedRoundedAndNotifiedOnChange) {
  EngineWith<UiService> engine;
  Slider& s = SceneObject::Create("GameSpeed").Add<Slider>();
  std::vector<float> heard;
  s.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  s.SetRange(0, 10);
  struct Step {
    float set;
    bool whole;
    float expect;
  };
  // The steps share one slider, so each starts from the value the last one left. 12 and -3 stop at
  // the ends of 0 to 10, 6.6 rounds to 7, and 7.2 rounds to the 7 already there and notifies
  // nobody.
  for (Step st : {Step{4.4f, false, 4.4f}, Step{12, false, 10}, Step{-3, false, 0},
                  Step{6.6f, true, 7}, Step{7.2f, true, 7}}) {
    s.wholeNumbers = st.whole;
    s.SetValue(st.set);
    EXPECT_FLOAT_EQ(s.Value(), st.expect);
  }
  EXPECT_EQ(heard, (std::vector<float>{4.4f, 10, 0, 7}));  // 7 -> 7 was no change
  EXPECT_FLOAT_EQ(s.NormalizedValue(), 0.7f);
  s.SetRange(20, 8);  // reversed: put in order, value clamped into it
  EXPECT_FLOAT_EQ(s.MinValue(), 8);
  // The value was 7 and the ordered range is 8 to 20, so it is lifted to the new minimum.
  EXPECT_FLOAT_EQ(s.Value(), 8);
  // NaN compares false with both ends of a range, so clamping cannot be relied on to catch it; the
  // action has to refuse it.
  EXPECT_FALSE(UiService::Current().Slide(s, std::nanf("")).Ok());
}

TEST(UiToggle, ChangeNotifiesAndShowsTheCheckmark) {
  EngineWith<UiService> engine;
  SceneObject& o = SceneObject::Create("MultiplayerToggle");
  SceneObject& mark = SceneObject::Create("Checkmark", &o);
  engine.BeginBatch();
  Toggle& t = o.Add<Toggle>();
  t.checkmark = Ref<SceneObject>(mark);
  t.SetIsOnWithoutNotify(false);
  engine.EndBatch();
  EXPECT_FALSE(mark.ActiveSelf());
  std::vector<bool> heard;
  t.onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
  EXPECT_TRUE(UiService::Current().SetToggle(t, true).Ok());
  // Setting the state it already has is still accepted as an action, but it is no change, so the
  // listener hears true just once.
  EXPECT_TRUE(UiService::Current().SetToggle(t, true).Ok());
  EXPECT_TRUE(mark.ActiveSelf());
  EXPECT_EQ(heard, std::vector<bool>{true});
}

TEST(UiInputField, TextFollowsContentTypeAndLimit) {
  struct Case {
    ContentType type;
    int limit;
    const char* typed;
    const char* kept;
    const char* shown;
  };
  // A limit of 0 means no limit, as the eight letters of the first row show. The number types drop
  // what does not fit and keep the rest: a minus counts only at the front, and a second decimal
  // point is left out.
  const Case cases[] = {
      {ContentType::Standard, 0, "Zelmonir", "Zelmonir", "Zelmonir"},
      {ContentType::Standard, 4, "h\xc3\xa9llo", "h\xc3\xa9ll",
       "h\xc3\xa9ll"},  // characters, not bytes
      {ContentType::IntegerNumber, 0, "-1a2-3", "-123", "-123"},
      {ContentType::DecimalNumber, 0, "1.2.3", "1.23", "1.23"},
      {ContentType::Alphanumeric, 0, "a b_c9", "abc9", "abc9"},
      {ContentType::Password, 0, "s3cret", "s3cret", "******"},
      {ContentType::Standard, 0, "<b>x</b>", "<b>x</b>", "<b>x</b>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EngineWith<UiService> engine;
    SceneObject& o = SceneObject::Create("username");
    Text& shown = SceneObject::Create("Text", &o).Add<Text>();
    InputField& f = o.Add<InputField>();
    f.textComponent = Ref<Text>(shown);
    f.contentType = c.type;
    f.characterLimit = c.limit;
    std::string ended;
    f.onEndEdit.AddListener([&](const std::string& t) { ended = t; });
    EXPECT_TRUE(UiService::Current().Type(f, c.typed).Ok());
    EXPECT_EQ(f.GetText(), c.kept);
    // Type ends the edit itself, and the listener gets the filtered text, not what was typed. For
    // a password that is the real text; only the display is starred.
    EXPECT_EQ(ended, c.kept);
    EXPECT_EQ(shown.PlainText(), c.shown);  // typed markup is shown as typed
  }
}

TEST(UiInputField, PointerFocusTakesTypedCharacters) {
  EngineWith<UiService> engine;
  SceneObject& canvas = SceneObject::Create("Canvas");
  canvas.Add<Canvas>();
  SceneObject& o = SceneObject::Create("password", &canvas);
  RectOf(o).Place({0, 0}, {300, 40});
  InputField& f = o.Add<InputField>();
  std::string ended;
  f.onEndEdit.AddListener([&](const std::string& t) { ended = t; });
  UiService& ui = UiService::Current();
  ui.TypeCharacters("lost");  // nothing focused yet
  EXPECT_EQ(f.GetText(), "");
  // The middle of the 1280 x 720 screen, which is also the middle of the 300 x 40 field; a press
  // and release there gives it the focus.
  ui.PointerDown({640, 360});
  ui.PointerUp({640, 360});
  ASSERT_EQ(ui.Focused(), &f);
  ui.TypeCharacters("ab\xc3\xa9");
  // The last character takes two bytes in UTF-8, and one backspace has to remove both. Removing a
  // single byte would leave half a character before the c.
  ui.Backspace();
  ui.TypeCharacters("c");
  // Ending the edit does two things checked below: it tells the listeners the final text and gives
  // up the focus.
  ui.EndEditing();
  EXPECT_EQ(f.GetText(), "abc");
  EXPECT_EQ(ended, "abc");
  EXPECT_EQ(ui.Focused(), nullptr);
}

TEST(UiInputField, ReadOnlyRefusesTyping) {
  EngineWith<UiService> engine;
  InputField& f = SceneObject::Create("age").Add<InputField>();
  f.readOnly = true;
  EXPECT_FALSE(UiService::Current().Type(f, "12").Ok());
  EXPECT_EQ(f.GetText(), "");
}

TEST(UiText, RichTextRunsCarryTheirColours) {
  TextRun base{"", {1, 1, 1, 1}, false, false, 14};
  auto runs = ParseRichText("Kills: <color=#FF0000>12</color> <b>ok</b><size=20>!</size>", base);
  // The lone space between the tags is a run of its own, since the red has ended and the bold has
  // not begun. The count is asserted because the lines below index into the runs.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].text, "Kills: ");
  EXPECT_EQ(runs[1].text, "12");
  EXPECT_EQ(runs[1].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(runs[2].text, " ");
  EXPECT_EQ(runs[2].color, base.color);
  EXPECT_TRUE(runs[3].bold);
  EXPECT_EQ(runs[4].size, 20);

  // Tags it does not understand stay as written; a stray closing tag too.
  auto odd = ParseRichText("a<color=nope>b</i><u>c", base);
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].text, "a<color=nope>b</i><u>c");
}

TEST(UiText, PlainTextIgnoresMarkupWhenRichTextIsOff) {
  EngineWith<UiService> engine;
  Text& t = SceneObject::Create("notificationText").Add<Text>();
  t.text = "<color=red>HEADSHOT!</color>";
  EXPECT_EQ(t.PlainText(), "HEADSHOT!");
  // Measured without the tags: the nine characters of HEADSHOT! at 7 units each make 63, and one
  // line is 14 * 1.2 = 16.8 high.
  EXPECT_EQ(t.PreferredSize(), (Vec2{9 * 7.0f, 14 * 1.2f}));
  t.supportRichText = false;
  EXPECT_EQ(t.PlainText(), "<color=red>HEADSHOT!</color>");
}

TEST(UiImage, FillAmountAndNaturalSize) {
  EngineWith<UiService> engine;
  SceneObject& o = SceneObject::Create("WeaponsUsed");
  Image& img = o.Add<Image>();
  img.sprite = Picture::Solid("FG_Sprite", 64, 32, {1, 0, 0, 1});
  img.SetNativeSize();
  EXPECT_EQ(RectOf(o).sizeDelta, (Vec2{64, 32}));
  EXPECT_EQ(img.NaturalSize(), (Vec2{64, 32}));

  // NaN is treated like a value below the range and gives an empty fill, so it cannot get into the
  // shape's corner points.
  for (float bad : {-1.0f, std::nanf("")}) {
    img.SetFillAmount(bad);
    EXPECT_EQ(img.FillAmount(), 0.0f);
  }
  img.SetFillAmount(3);
  EXPECT_EQ(img.FillAmount(), 1.0f);

  img.type = ImageType::Filled;
  img.SetFillAmount(
      0.25f);  // a quarter, clockwise from the top: centre, top middle, top right, right middle
  // Corners are fractions of the picture with y up, so the top right is (1, 1) and the right
  // middle, where a quarter turn ends, is (1, 0.5).
  auto shape = img.FillShape();
  ASSERT_EQ(shape.size(), 4u);
  EXPECT_NEAR(shape[2].x, 1.0f, 1e-5f);
  EXPECT_NEAR(shape[2].y, 1.0f, 1e-5f);
  EXPECT_NEAR(shape[3].x, 1.0f, 1e-5f);
  EXPECT_NEAR(shape[3].y, 0.5f, 1e-5f);
  img.fillMethod = FillMethod::Horizontal;
  // Filled sideways, the shape is the left quarter of the picture, and its second corner is the
  // lower right one at x = 0.25.
  EXPECT_EQ(img.FillShape()[1], (Vec2{0.25f, 0}));
  img.SetFillAmount(0);
  EXPECT_TRUE(img.FillShape().empty());
}

TEST(UiPicture, PixelsAreMadeInCode) {
  auto p = Picture::Make("checker", 2, 2, [](int x, int y) {
    return (x + y) % 2 ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
  });
  // Four bytes a pixel: 2 * 2 * 4 = 16.
  EXPECT_EQ(p->Pixels().size(), 16u);
  EXPECT_EQ(p->PixelAt(1, 0), (Color{0, 0, 0, 1}));
  EXPECT_EQ(p->PixelAt(1, 1), (Color{1, 1, 1, 1}));
  // Reading outside the picture gives a fully transparent colour instead of failing. The negative
  // width below is likewise taken as 0, with no pixels.
  EXPECT_EQ(p->PixelAt(5, 0).a, 0.0f);
  Picture odd("bad", -3, 2, {1, 2, 3});
  EXPECT_EQ(odd.Width(), 0);
  EXPECT_TRUE(odd.Pixels().empty());
}

// A run without a window never reads a picture's pixels: they are made when first read, once.
TEST(UiPicture, PixelsAreMadeWhenFirstReadAndOnce) {
  int calls = 0;
  auto p = Picture::Make("lazy", 3, 2, [&calls](int x, int) {
    ++calls;
    return Color{x / 2.0f, 0, 0, 1};
  });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(p->Size(), (Vec2{3, 2}));
  EXPECT_EQ(p->PixelAt(2, 1), (Color{1, 0, 0, 1}));
  // Reading one pixel makes the whole picture, 3 * 2 = 6 calls; the later reads use the stored
  // bytes and leave the count at 6.
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(p->Pixels().size(), 24u);
  EXPECT_EQ(p->PixelAt(0, 0), (Color{0, 0, 0, 1}));
  EXPECT_EQ(calls, 6);
}

TEST(UiPanel, AnimatedValuesAndVisibility) {
  EngineWith<UiService> engine;
  SceneObject& o = SceneObject::Create("endPanel");
  SceneObject& child = SceneObject::Create("Inner", &o);
  Panel& p = o.Add<Panel>();
  // The values are set through the base interface by name, as a clip would set them, rather than
  // with the panel's own setters.
  Animatable& a = p;
  a.SetAnimatedValue("opacity", 0.5f);
  child.Add<Panel>().SetOpacity(0.5f);
  // Opacities multiply down the hierarchy: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(EffectiveOpacity(child), 0.25f);
  a.SetAnimatedValue("opacity", 7);
  EXPECT_EQ(p.Opacity(), 1.0f);
  a.SetAnimatedValue("scale", 2);
  // Opacity stops at 1, but scale may go above it.
  EXPECT_EQ(p.Scale(), 2.0f);
  a.SetAnimatedValue("unknown", 3);
  p.SetVisible(false);
  EXPECT_FALSE(p.Visible());
  EXPECT_FALSE(child.ActiveInHierarchy());
  p.SetVisible(true);
  EXPECT_TRUE(child.ActiveInHierarchy());
}

TEST(UiPanel, ItsClipPlayerFadesIt) {
  EngineWith<UiService, AnimationService> engine;
  SceneObject& o = SceneObject::Create("loadingPanel");
  Panel& p = o.Add<Panel>();
  EXPECT_EQ(p.Clips(), nullptr);
  ClipPlayer& clips = o.Add<ClipPlayer>();
  // With automatic play off, nothing but the Play call below moves the opacity.
  clips.playAutomatically = false;
  clips.AddClip(MakePropertyClip("showpanel", "opacity", 0, 1, 0.5f));
  clips.AddClip(MakePropertyClip("hidepanel", "opacity", 1, 0, 0.5f));
  ASSERT_EQ(p.Clips(), &clips);
  ASSERT_TRUE(p.Clips()->Play("hidepanel"));
  // Fifteen frames bring the half-second fade to its middle, 0.5. Twenty more make 35, past the 30
  // it needs, so the clip has stopped at its end value.
  engine.Frames(15);
  EXPECT_NEAR(p.Opacity(), 0.5f, 1e-3f);
  engine.Frames(20);
  EXPECT_NEAR(p.Opacity(), 0.0f, 1e-4f);
  EXPECT_FALSE(clips.IsPlaying("hidepanel"));
}

// A second receiver beside the scroll view, as a page scroller is.
struct DragLog : Component, DragReceiver {
  std::vector<std::string> seen;
  void OnBeginDrag(const DragEvent&) override { seen.push_back("begin"); }
  // The conversion to int cuts towards zero, so the log is dependable only for steps that are
  // exact in float, such as the 20 pixels used below.
  void OnDrag(const DragEvent& e) override {
    seen.push_back("move " + std::to_string(int(e.delta.x)));
  }
  void OnEndDrag(const DragEvent&) override { seen.push_back("end"); }
};

TEST(UiScrollView, DragMovesContentAlongItsDirectionAndNotifies) {
  EngineWith<UiService> engine;
  SceneObject& canvas = SceneObject::Create("Canvas");
  canvas.Add<Canvas>();
  SceneObject& view = SceneObject::Create("Scroll", &canvas);
  RectOf(view).Place({0, 0}, {400, 300});
  SceneObject& contentObject = SceneObject::Create("Content", &view);
  UiRect& content = RectOf(contentObject);
  ScrollView& s = view.Add<ScrollView>();
  s.content = Ref<UiRect>(content);
  s.vertical = false;
  DragLog& log = view.Add<DragLog>();
  UiService& ui = UiService::Current();

  ASSERT_TRUE(ui.BeginDrag(view, {640, 360}).Ok());
  // A frame passes before each move, so the scroll view can measure a speed. Three moves of 20 to
  // the left add up to -60.
  for (int i = 1; i <= 3; ++i) {
    engine.Frame(Clock::kFrameSeconds);
    ui.DragTo({640 - 20.0f * i, 360 + 10.0f * i});  // left and down on the screen
  }
  EXPECT_EQ(content.anchoredPosition, (Vec2{-60, 0}));  // vertical movement is not allowed
  EXPECT_TRUE(s.Dragging());
  engine.Frame(Clock::kFrameSeconds);
  EXPECT_LT(s.velocity.x, 0);
  // The release is at the last drag point, 640 - 60 and 360 + 30, so it adds no movement of its
  // own and the log shows three moves, not four.
  ui.EndDrag({580, 390});
  EXPECT_EQ(log.seen,
            (std::vector<std::string>{"begin", "move -20", "move -20", "move -20", "end"}));

  // It glides on and slows down.
  Vec2 before = content.anchoredPosition;
  float speed = s.velocity.x;
  engine.Frame(Clock::kFrameSeconds);
  EXPECT_LT(content.anchoredPosition.x, before.x);
  // The velocity is negative, so slowing down means rising towards 0, hence greater than before.
  EXPECT_GT(s.velocity.x, speed);
  engine.Frames(600);
  EXPECT_EQ(s.velocity, (Vec2{0, 0}));
}

// The refusal comes before anything is recorded or sent: no drag is active afterwards, and the
// receiver never hears a begin that would have no end.
TEST(UiScrollView, PanelWithInputOffRefusesTheDrag) {
  EngineWith<UiService> engine;
  SceneObject& panel = SceneObject::Create("Panel");
  panel.Add<Panel>().SetInput(false);
  SceneObject& view = SceneObject::Create("Scroll", &panel);
  view.Add<ScrollView>();
  DragLog& log = view.Add<DragLog>();
  EXPECT_FALSE(UiService::Current().BeginDrag(view, {0, 0}).Ok());
  EXPECT_FALSE(UiService::Current().DragActive());
  EXPECT_TRUE(log.seen.empty());
}

TEST(UiJoystick, OffsetStaysInTheUnitCircle) {
  EngineWith<UiService> engine;
  SceneObject& o = SceneObject::Create("joystick");
  SceneObject& knobObject = SceneObject::Create("Knob", &o);
  Joystick& j = o.Add<Joystick>();
  j.knob = Ref<UiRect>(RectOf(knobObject));
  j.radius = 50;
  j.SetOffset({1, 0});
  EXPECT_EQ(j.Offset(), (Vec2{1, 0}));
  EXPECT_EQ(RectOf(knobObject).anchoredPosition, (Vec2{50, 0}));
  // (3, 4) has length 5 and is scaled back to the circle, keeping its direction: 3 / 5 = 0.6 and 4
  // / 5 = 0.8.
  j.SetOffset({3, 4});
  EXPECT_NEAR(j.Offset().x, 0.6f, 1e-6f);
  EXPECT_NEAR(j.Offset().y, 0.8f, 1e-6f);

  UiService& ui = UiService::Current();
  j.SetOffset({0, 0});
  ASSERT_TRUE(ui.BeginDrag(o, {100, 100}).Ok());
  ui.DragTo({125, 100});  // 25 pixels right at 1280 x 720: half the radius
  EXPECT_NEAR(j.Offset().x, 0.5f, 1e-5f);
  ui.DragTo({125, 0});  // far up: kept on the circle
  EXPECT_NEAR(glm::length(j.Offset()), 1.0f, 1e-5f);
  // The pointer is 25 right and 100 up from the press, (0.5, 2) in radii. That is about 2.06 long,
  // so it is cut to roughly (0.24, 0.97).
  EXPECT_GT(j.Offset().y, 0.9f);
  ui.EndDrag({125, 0});
  // Letting go returns the stick to the middle.
  EXPECT_EQ(j.Offset(), (Vec2{0, 0}));
}

TEST(UiTouchArea, UpdateDragGivesTheMovementSinceTheLastUpdate) {
  EngineWith<UiService> engine;
  SceneObject& o = SceneObject::Create("touchAim");
  TouchArea& t = o.Add<TouchArea>();
  UiService& ui = UiService::Current();
  ASSERT_TRUE(ui.BeginDrag(o, {100, 100}).Ok());
  t.UpdateDrag();
  EXPECT_EQ(t.Direction(), (Vec2{0, 0}));
  ui.DragTo({110, 90});
  t.UpdateDrag();
  EXPECT_EQ(t.Direction(), (Vec2{10, 10}));  // y up on the canvas
  // Each update uses up the movement it reports, so a second one without a move in between gives
  // zero.
  t.UpdateDrag();
  EXPECT_EQ(t.Direction(), (Vec2{0, 0}));
  ui.DragTo({130, 90});
  // The total counts from the press at (100, 100) and needs no update to be current.
  EXPECT_EQ(t.TotalMovement(), (Vec2{30, 10}));
  ui.EndDrag({130, 90});
  // The 20 pixels moved since the last update are dropped when the drag ends, not delivered late.
  t.UpdateDrag();
  EXPECT_FALSE(t.Dragging());
  EXPECT_EQ(t.Direction(), (Vec2{0, 0}));
}

}  // namespace
}  // namespace ff
