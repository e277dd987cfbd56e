// Particle systems: an emitter component with a main module (duration, looping, start lifetime,
// speed, size and colour, gravity, simulation space), emission (rate over time and bursts) and a
// shape (point, sphere, cone). Live particles sit in a pool sized once to maxParticles, so a
// steady frame allocates nothing; the render backend draws them from `particles()`, with their
// size and colour from `SizeOf` and `ColorOf`.
#pragma once

#include <span>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/detail/registry_slot.h"
#include "engine/core/math.h"
#include "engine/core/not_copied.h"
#include "engine/render/material.h"

namespace engine {

/// A value drawn between two constants (equal constants give a constant).
struct MinMax {
  float min = 0.f, max = 0.f;
  MinMax() = default;
  MinMax(float constant) : min(constant), max(constant) {}
  MinMax(float lo, float hi) : min(lo), max(hi) {}
  /// A draw from engine::Random (no draw for a constant).
  float Sample() const;
};

/// A number of particles emitted at a time after the start of each cycle.
struct ParticleBurst {
  float time = 0.f;
  int count = 10;
  /// How many times the burst fires per cycle, `interval` seconds apart.
  int cycles = 1;
  float interval = 0.01f;
  /// Chance in 0..1 that each firing happens.
  float probability = 1.f;
};

enum class ParticleShape {
  Point,   ///< from the object's origin, in every direction
  Sphere,  ///< from inside a sphere of `radius`, outwards
  Cone,    ///< from a disc of `radius` facing local +z, within `angle` of +z
};

/// Where live particles are kept: relative to the object (they move with it) or in the world
/// (they stay where they were emitted).
enum class ParticleSimulationSpace { Local, World };

/// What happens when a stopped system has no live particle left.
enum class ParticleStopAction { None, Disable, Destroy };

/// How Stop treats particles already emitted.
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

/// One live particle. Positions and velocities are in the simulation space. Its size and colour
/// at its age are worked out when they are read (`ParticleSystem::SizeOf`, `ColorOf`), so a step
/// does not make them for particles that are never drawn.
struct Particle {
  Vec3 position{0.f};
  Vec3 velocity{0.f};
  float startSize = 1.f;
  engine::Color startColor;
  float startLifetime = 1.f;
  float remainingLifetime = 1.f;
  /// False until the particle's first step after its birth: until then it shows its birth size
  /// and colour.
  bool stepped = false;
  /// 0 at birth, 1 at death.
  float age01() const { return startLifetime > 0 ? 1.f - remainingLifetime / startLifetime : 1.f; }
};

/// The particle emitter component.
class ParticleSystem : public Component {
 public:
  // ----- Main -----
  /// Length of one cycle in seconds.
  float duration = 5.f;
  bool looping = true;
  /// Plays when the component is enabled on an active object.
  bool playOnAwake = true;
  MinMax startLifetime{5.f};
  MinMax startSpeed{5.f};
  MinMax startSize{1.f};
  /// Start colours: each particle gets a random blend between these two (equal by default).
  engine::Color startColor{1, 1, 1, 1};
  engine::Color startColor2{1, 1, 1, 1};
  /// Multiplies the particle gravity (ParticleSystem::gravity()).
  float gravityModifier = 0.f;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  /// Runs with real time instead of scaled time.
  bool useUnscaledTime = false;
  float simulationSpeed = 1.f;
  /// Cap of live particles; the pool is sized to it once.
  int maxParticles = 1000;
  ParticleStopAction stopAction = ParticleStopAction::None;

  // ----- Emission -----
  bool emissionEnabled = true;
  /// Particles per second while emitting.
  float rateOverTime = 10.f;
  std::vector<ParticleBurst> bursts;

  // ----- Shape -----
  ParticleShape shape = ParticleShape::Cone;
  /// Half-angle of the cone in degrees.
  float angle = 25.f;
  float radius = 1.f;

  // ----- Over lifetime -----
  /// Size multiplier over the particle's life (time 0..1); empty means 1.
  AnimationCurve sizeOverLifetime;
  /// Colour multipliers at birth and at death, blended linearly over the life.
  engine::Color colorOverLifetimeStart{1, 1, 1, 1};
  engine::Color colorOverLifetimeEnd{1, 1, 1, 1};

  // ----- Drawing -----
  /// What the particles are drawn with (its "_MainTex" and "_Color"); may be empty.
  MaterialPtr material;

  /// Starts a new cycle of emission; resumes a paused system where it stood; leaves a system that
  /// is still emitting as it is (a system whose last cycle has ended starts anew, even while its
  /// particles live on). Also the particle systems of active descendants when `withChildren`.
  void Play(bool withChildren = true);
  /// Stops emitting; live particles go on to the end of their life unless cleared.
  void Stop(bool withChildren = true,
            ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  /// Freezes the system and its particles until Play.
  void Pause(bool withChildren = true);
  /// Removes every live particle.
  void Clear(bool withChildren = true);
  /// Emits `count` particles at once (capped by the free room in the pool).
  void Emit(int count);
  /// Advances the system by `deltaTime` seconds (the per-frame hook calls this with the frame's
  /// scaled or real time times simulationSpeed).
  void Simulate(float deltaTime);

  /// Playing: emitting, or a stopped-by-duration non-looping system still with live particles,
  /// until the last one dies. False after Stop and while paused.
  bool isPlaying() const { return rt_.state == State::Playing; }
  bool isPaused() const { return rt_.state == State::Paused; }
  bool isStopped() const { return rt_.state == State::Stopped; }
  /// Emitting new particles now.
  bool isEmitting() const;
  /// Playing or paused, or with live particles.
  bool IsAlive() const { return !isStopped() || !rt_.live.empty(); }
  /// Seconds into the current cycle.
  float time() const { return rt_.time; }
  int particleCount() const { return static_cast<int>(rt_.live.size()); }
  /// The live particles, in no particular order.
  std::span<const Particle> particles() const { return rt_.live; }
  /// A live particle's size and colour now: its start values times the over-lifetime settings
  /// at its age (at birth, before its first step: the start size, and the start colour times
  /// colorOverLifetimeStart).
  float SizeOf(const Particle& p) const;
  engine::Color ColorOf(const Particle& p) const;
  /// Matrix from the simulation space to the world (identity for world simulation).
  Mat4 simulationToWorld() const;

  /// Every enabled particle system of an active object, in no fixed order. The list is the engine's
  /// own: walk it without enabling or disabling any of its members meanwhile (copy it first if the
  /// walk may do so).
  static const std::vector<ParticleSystem*>& All();
  /// The acceleration that gravityModifier scales; (0, -9.81, 0) unless set.
  static Vec3 gravity();
  static void SetGravity(const Vec3& g);

  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem&) = default;
  ~ParticleSystem() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  const ReceiverTable& receivers() const override;
  /// Play() and Stop() for messages by name.
  void PlayAll() { Play(true); }
  void StopAll() { Stop(true); }

 private:
  enum class State { Stopped, Playing, Paused };
  struct Runtime {
    State state = State::Stopped;
    bool emitting = false;
    float time = 0.f;             // seconds into the cycle
    float emitDebt = 0.f;         // fractional particles owed by the rate
    std::vector<int> burstFired;  // firings done this cycle, per burst
    std::vector<Particle> live;
    bool stopActionPending = false;  // played since the stop action last ran
  };
  void EnsurePool();
  void EmitOne(const Mat4& toSim, const Quat& simRotation);
  void FireBursts(float upTo, const Mat4& toSim, const Quat& simRotation);
  void ApplyStopAction();
  template <class F>
  void ForTree(bool withChildren, F&& f);
  NotCopied<Runtime> rt_;
  detail::RegistrySlot slot_;
};

}  // namespace engine
