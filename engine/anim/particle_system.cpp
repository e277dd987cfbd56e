// Particle emission and simulation over a fixed-size pool of live particles.
#include "engine/anim/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/detail/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace engine {
namespace {
using ParticleRegistry = detail::ComponentRegistry<ParticleSystem, false>;
Vec3 g_gravity{0.f, -9.81f, 0.f};
constexpr float kPi = 3.14159265358979f;

Vec3 RandomDirection() {
  float z = Random::Range(-1.f, 1.f);
  float a = Random::Range(0.f, 2.f * kPi);
  float r = std::sqrt(std::max(0.f, 1.f - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

}  // namespace

float MinMax::Sample() const { return min == max ? min : Random::Range(min, max); }

const std::vector<ParticleSystem*>& ParticleSystem::All() { return ParticleRegistry::Items(); }
Vec3 ParticleSystem::gravity() { return g_gravity; }
void ParticleSystem::SetGravity(const Vec3& g) { g_gravity = g; }

template <class F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
  f(*this);
  if (!withChildren || gameObject().children().empty()) return;
  for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>())
    if (ps != this) f(*ps);
}

void ParticleSystem::EnsurePool() {
  size_t cap = static_cast<size_t>(std::max(0, maxParticles));
  if (rt_.live.capacity() < cap) rt_.live.reserve(cap);
  if (rt_.burstFired.size() != bursts.size()) rt_.burstFired.assign(bursts.size(), 0);
}

void ParticleSystem::Play(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& ps) {
    Runtime& rt = ps.rt_;
    rt.stopActionPending = true;
    if (rt.state == State::Paused) {
      rt.state = State::Playing;
      return;
    }
    // A system still emitting goes on; a stopped one, or one whose last cycle has ended while
    // its particles live on, starts a new cycle (so a splash played on every contact shows).
    if (rt.state == State::Playing && rt.emitting) return;
    ps.EnsurePool();
    rt.state = State::Playing;
    rt.emitting = true;
    rt.time = 0.f;
    rt.emitDebt = 0.f;
    std::fill(rt.burstFired.begin(), rt.burstFired.end(), 0);
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  ForTree(withChildren, [behavior](ParticleSystem& ps) {
    ps.rt_.state = State::Stopped;
    ps.rt_.emitting = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps.rt_.live.clear();
    ps.ApplyStopAction();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& ps) {
    if (ps.rt_.state == State::Playing) ps.rt_.state = State::Paused;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& ps) { ps.rt_.live.clear(); });
}

bool ParticleSystem::isEmitting() const {
  return rt_.state == State::Playing && rt_.emitting && emissionEnabled;
}

Mat4 ParticleSystem::simulationToWorld() const {
  return simulationSpace == ParticleSimulationSpace::World ? Mat4(1.f)
                                                           : transform().localToWorldMatrix();
}

void ParticleSystem::EmitOne(const Mat4& toSim, const Quat& simRotation) {
  if (static_cast<int>(rt_.live.size()) >= maxParticles) return;
  float life = startLifetime.Sample();
  if (!(life > 0.f)) return;
  Vec3 pos(0.f), dir(0.f, 0.f, 1.f);
  switch (shape) {
    case ParticleShape::Point:
      dir = RandomDirection();
      break;
    case ParticleShape::Sphere:
      dir = RandomDirection();
      pos = dir * (radius * std::cbrt(Random::Value()));
      break;
    case ParticleShape::Cone: {
      // A point on the base disc; the farther out, the more the direction leans outwards, up
      // to `angle` at the rim. A cone without a base spreads at random within the angle.
      float u = std::sqrt(Random::Value());
      float around = Random::Range(0.f, 2.f * kPi);
      float lean = glm::radians(std::clamp(angle, 0.f, 90.f)) * u;
      pos = Vec3(std::cos(around), std::sin(around), 0.f) * (radius * u);
      dir = {std::cos(around) * std::sin(lean), std::sin(around) * std::sin(lean), std::cos(lean)};
      break;
    }
  }
  Particle p;
  p.position = Vec3(toSim * Vec4(pos, 1.f));
  p.velocity = simRotation * dir * startSpeed.Sample();
  p.startSize = startSize.Sample();
  p.startColor = startColor == startColor2 ? startColor
                                           : Color::Lerp(startColor, startColor2, Random::Value());
  p.startLifetime = p.remainingLifetime = life;
  rt_.live.push_back(p);
}

float ParticleSystem::SizeOf(const Particle& p) const {
  if (!p.stepped) return p.startSize;
  return p.startSize * (sizeOverLifetime.empty() ? 1.f : sizeOverLifetime.Evaluate(p.age01()));
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  if (!p.stepped) return Color::Multiply(p.startColor, colorOverLifetimeStart);
  return Color::Multiply(p.startColor,
                         Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, p.age01()));
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  EnsurePool();
  bool world = simulationSpace == ParticleSimulationSpace::World;
  Mat4 toSim = world ? transform().localToWorldMatrix() : Mat4(1.f);
  Quat rot = world ? transform().rotation() : Quat(1.f, 0.f, 0.f, 0.f);
  for (int i = 0; i < count && static_cast<int>(rt_.live.size()) < maxParticles; ++i)
    EmitOne(toSim, rot);
}

// Fires every burst firing due up to `upTo` seconds into the cycle that has not fired yet.
void ParticleSystem::FireBursts(float upTo, const Mat4& toSim, const Quat& simRotation) {
  for (size_t k = 0; k < bursts.size(); ++k) {
    const ParticleBurst& b = bursts[k];
    int cycles = std::max(1, b.cycles);
    while (rt_.burstFired[k] < cycles && b.time + rt_.burstFired[k] * b.interval <= upTo) {
      ++rt_.burstFired[k];
      if (b.probability < 1.f && Random::Value() >= b.probability) continue;
      for (int i = 0; i < b.count; ++i) EmitOne(toSim, simRotation);
    }
  }
}

void ParticleSystem::Simulate(float dt) {
  if (rt_.state == State::Paused || dt < 0.f) return;
  EnsurePool();

  // Age and move the live particles; the dead are swapped out. Particles born in this step are
  // emitted afterwards, so they sit at their birth place until the next step.
  bool world = simulationSpace == ParticleSimulationSpace::World;
  Vec3 g = g_gravity * gravityModifier;
  if (!world) g = glm::inverse(transform().rotation()) * g;
  auto& live = rt_.live;
  for (size_t i = 0; i < live.size();) {
    Particle& p = live[i];
    p.remainingLifetime -= dt;
    // The margin keeps float dust from granting an extra frame to a life of whole frames.
    if (p.remainingLifetime <= 1e-5f) {
      p = live.back();
      live.pop_back();
      continue;
    }
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    p.stepped = true;
    ++i;
  }

  // Emit for this step of the cycle.
  if (rt_.state == State::Playing && rt_.emitting) {
    const Quat rot = world ? transform().rotation() : Quat(1.f, 0.f, 0.f, 0.f);
    Mat4 toSim = world ? transform().localToWorldMatrix() : Mat4(1.f);
    float len = std::max(duration, 1e-3f);
    rt_.time += dt;
    if (emissionEnabled) {
      rt_.emitDebt += std::max(0.f, rateOverTime) * dt;
      FireBursts(std::min(rt_.time, len), toSim, rot);
    }
    // Whole cycles that ended within the step: a looping system starts the next (firing its
    // early bursts), a non-looping one stops emitting.
    while (rt_.time >= len && rt_.emitting) {
      if (!looping) {
        rt_.emitting = false;
        rt_.time = len;
        break;
      }
      // A step longer than two cycles (a large time scale) goes straight to the last one: the
      // cycles in between could not be told apart from it, and subtracting one length at a time
      // would take for ever once the time is so large that the subtraction no longer changes it.
      if (rt_.time >= 2.f * len) rt_.time = std::fmod(rt_.time, len) + len;
      rt_.time -= len;
      std::fill(rt_.burstFired.begin(), rt_.burstFired.end(), 0);
      if (emissionEnabled) FireBursts(std::min(rt_.time, len), toSim, rot);
    }
    if (emissionEnabled) {
      // No more than the pool holds: a long step owes more particles than could ever live.
      const float owed = std::min(rt_.emitDebt, static_cast<float>(std::max(0, maxParticles)));
      int n = static_cast<int>(owed);
      rt_.emitDebt = owed - static_cast<float>(n);
      for (int i = 0; i < n; ++i) EmitOne(toSim, rot);
    }
  }

  // A finished non-looping system plays on until its last particle dies.
  if (rt_.state == State::Playing && !rt_.emitting && live.empty()) rt_.state = State::Stopped;
  if (rt_.state == State::Stopped) ApplyStopAction();
}

void ParticleSystem::ApplyStopAction() {
  if (!rt_.stopActionPending || !rt_.live.empty() || rt_.state != State::Stopped) return;
  rt_.stopActionPending = false;
  switch (stopAction) {
    case ParticleStopAction::None:
      break;
    case ParticleStopAction::Disable:
      gameObject().SetActive(false);
      break;
    case ParticleStopAction::Destroy:
      Destroy(&gameObject());
      break;
  }
}

void ParticleSystem::OnEnable() {
  ParticleRegistry::Get().Add(this, slot_);
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() { ParticleRegistry::Get().Remove(this, slot_); }
ParticleSystem::~ParticleSystem() { ParticleRegistry::Forget(this, slot_); }

void ParticleSystem::Update() {
  float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  Simulate(dt * std::max(0.f, simulationSpeed));
}

const ReceiverTable& ParticleSystem::receivers() const {
  static const ReceiverTable table = ReceiverTable::Of<ParticleSystem>(
      {{"Play", &ParticleSystem::PlayAll}, {"Stop", &ParticleSystem::StopAll}});
  return table;
}

}  // namespace engine
