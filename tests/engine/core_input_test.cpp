// Input sampling: the pointer is touch 0, further fingers join the touch list, phases move from
// began to stationary, and ended touches leave the list at the next frame.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "engine/core/input.h"

using engine::Input;
using engine::InputEvent;
using engine::TouchPhase;

namespace {

// Events queued here wait in engine_ until Frames runs, so everything queued between two calls of
// Frames is sampled as one frame.
class InputTest : public enginetest::EngineTest {
 protected:
  // The finger defaults to 0, the pointer's own id, so pointer events leave it out and touch
  // events pass theirs.
  void Queue(InputEvent::Kind kind, engine::Vec2 at, int finger = 0) {
    engine_.QueueInput({kind, at, engine::Key::Unknown, finger});
  }
};

TEST_F(InputTest, FingersBesideThePointerKeepTheirIdsAndPhases) {
  Queue(InputEvent::Kind::TouchDown, {5, 5}, 2);
  Queue(InputEvent::Kind::PointerDown, {1, 1});
  Queue(InputEvent::Kind::TouchDown, {9, 9}, 1);
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 3);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0) << "the pointer heads the list";
  EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(2).fingerId, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Input::GetTouch(i).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown()) << "only the pointer drives the mouse state";

  // The pointer gets no event in this frame, which is what turns its phase from Began to
  // Stationary.
  Queue(InputEvent::Kind::TouchMove, {6, 6}, 2);
  Queue(InputEvent::Kind::TouchUp, {9, 9}, 1);
  Frames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(1).position, engine::Vec2(6, 6));
  EXPECT_EQ(Input::GetTouch(2).phase, TouchPhase::Ended);

  // Finger 1 ended in the frame before, so the list shrinks from 3 to 2 now, and to 1 once the
  // pointer's own Ended frame has passed.
  Queue(InputEvent::Kind::PointerUp, {1, 1});
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 2) << "the ended finger left";
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
  // Began is also what an empty touch reads, so the phase alone does not prove a finger is there;
  // compare the index with touchCount first.
  EXPECT_EQ(Input::GetTouch(5).phase, TouchPhase::Began) << "an index past the list reads empty";
}

TEST_F(InputTest, FingerEventsForThePointersIdOrAnUnknownFingerChangeNothing) {
  // Id 0 belongs to the pointer, so a touch event cannot claim it, and finger 7 never went down,
  // so its move and up find no entry to change.
  Queue(InputEvent::Kind::TouchDown, {1, 1}, 0);
  Queue(InputEvent::Kind::TouchMove, {1, 1}, 7);
  Queue(InputEvent::Kind::TouchUp, {1, 1}, 7);
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
