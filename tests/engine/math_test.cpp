/*
 * Checks the engine's math types against values worked out by hand: left-handed axes with y up,
 * angles in degrees, and quaternion products that apply the rightmost factor first. The tests are
 * independent and share only a helper that compares vectors component by component. Several
 * rotations are judged by the vector they produce, which tests the convention itself and not just
 * the stored numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/math/math.h"

using namespace eng;

namespace {

// The tolerance applies to each component; callers pass a looser one where the values are degrees
// recovered from a rotation.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MathTest, EulerRotationsFollowTheLeftHandedYUpConvention) {
  struct Case {
    Vector3 euler;
    Vector3 in;
    Vector3 out;
  };
  const std::vector<Case> cases = {
      {{0, 90, 0}, Vector3::forward(), Vector3::right()},   // yaw right
      {{0, -90, 0}, Vector3::forward(), Vector3::left()},
      {{90, 0, 0}, Vector3::forward(), Vector3::down()},    // pitch down
      {{0, 0, 90}, Vector3::right(), Vector3::up()},        // roll counter-clockwise
      {{0, 180, 0}, Vector3::right(), Vector3::left()},
  };
  for (const auto& c : cases) ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out);
}

TEST(MathTest, EulerOrderIsZThenXThenY) {
  Quaternion q = Quaternion::Euler(30, 45, 60);
  // The rightmost factor acts first, so this product rolls by 60, then pitches by 30, then yaws by
  // 45.
  Quaternion composed = Quaternion::AngleAxis(45, Vector3::up()) *
                        Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(60, Vector3::forward());
  EXPECT_TRUE(q == composed);
  ExpectNear(q.eulerAngles(), {30, 45, 60}, 1e-3f);
}

TEST(MathTest, EulerAnglesRoundTripIntoZeroTo360) {
  const std::vector<Vector3> inputs = {{10, 20, 30}, {-10, -20, -30}, {80, 350, 5}, {0, 0, 0}};
  for (Vector3 e : inputs) {
    Vector3 back = Quaternion::Euler(e).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // Compares rotations, not triples, because different Euler triples can describe one rotation;
    // -10 may come back as 350.
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(e)), 0.01f);
  }
}

TEST(MathTest, LookRotationFacesTheTargetWithUpKept) {
  Quaternion q = Quaternion::LookRotation({1, 0, 1});
  ExpectNear(q * Vector3::forward(), Vector3{1, 0, 1}.normalized());
  ExpectNear(q * Vector3::up(), Vector3::up());
  EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero()) == Quaternion::identity());
  // Straight up: no valid up vector; still faces the direction.
  ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
}

TEST(MathTest, AnglesAndInterpolation) {
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90);
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90);
  // Takes the short way: 350 to 10 is +20, so halfway is 360, not wrapped to 0.
  EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360, 1e-4);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
  Quaternion half = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
  ExpectNear(half.eulerAngles(), {0, 45, 0}, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 350, 0)), 10, 1e-3);
  EXPECT_FLOAT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 3.0f), 2.0f);
  // Rises to 3, then falls by the remaining 1, giving 2.
  EXPECT_FLOAT_EQ(Mathf::PingPong(4.0f, 3.0f), 2.0f);
  EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);  // half to even
  EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
}

TEST(MathTest, MatricesInvertAndProject) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
  ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4({5, -6, 7})), {5, -6, 7}, 1e-3f);
  Matrix4x4 p = Matrix4x4::Perspective(60, 1, 0.3f, 1000);
  // The near plane maps to depth -1 and the far plane to 1, with visible points at positive z.
  EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.3f}).z, -1, 1e-4);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, 1000}).z, 1, 1e-3);
}

TEST(MathTest, ColorsParseFromHtml) {
  Color c;
  ASSERT_TRUE(Color::TryParseHtml("#FF8000", c));
  EXPECT_TRUE(c == Color(1, 128 / 255.0f, 0, 1));
  // Eight digits without a hash also parse; the last pair, 80 hex or 128, is alpha.
  ASSERT_TRUE(Color::TryParseHtml("00000080", c));
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-5);
  EXPECT_FALSE(Color::TryParseHtml("#12345", c));
  EXPECT_FALSE(Color::TryParseHtml("#GG0000", c));
}

}  // namespace
