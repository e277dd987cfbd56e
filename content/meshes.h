// Meshes the game scene generates in code: ring sectors for the platform pieces, the column's
// cylinder and the ball's sphere. Each mesh is made once and shared by every renderer and
// collider that uses it.
#pragma once

#include "engine/core/mesh.h"

namespace content {

/// The platform ring's proportions: its inner edge sits just outside the column (radius 4.95
/// once scaled), and its top face is `kRingHeight` above the platform's origin.
inline constexpr float kRingInnerRadius = 5.2f;
inline constexpr float kRingOuterRadius = 12.f;
inline constexpr float kRingHeight = 1.5f;

/// A sector of a flat ring `degrees` wide, centred on the local +z axis (so a piece turned to
/// an angle points its forward direction out through its middle), spanning y = 0 to `height`.
/// 360 degrees gives a closed ring. Flat-shaded: each face has its own vertices and normal.
engine::MeshPtr RingSectorMesh(float degrees, float innerRadius = kRingInnerRadius,
                               float outerRadius = kRingOuterRadius, float height = kRingHeight);
/// A cylinder of radius 0.5 and height 2 centred on its origin, with caps: 24 slices, one edge
/// on each axis of the x-z plane.
engine::MeshPtr CylinderMesh();
/// A sphere of radius 0.5 centred on its origin, with coarser copies for drawing it small.
engine::MeshPtr SphereMesh();
/// A unit quad in the x-y plane facing -z (towards a camera that looks along +z).
engine::MeshPtr QuadMesh();

}  // namespace content
