// The only file that includes CGAL: it is slow to compile and its flags stay here.
#include "engine/engine/foundation/internal/ConstrainedTriangulation.h"

#include <exception>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

namespace Engine::internal {

namespace {

// How many constraint edges lie between a face and the unbounded outside; odd is inside.
struct FaceDepth {
    int nesting = -1;
};

using Kernel = CGAL::Epick;
using VertexBase = CGAL::Triangulation_vertex_base_2<Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, CGAL::Triangulation_face_base_with_info_2<FaceDepth, Kernel>>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Self-crossing outlines get their crossing points inserted instead of failing.
using Triangulation = CGAL::Constrained_Delaunay_triangulation_2<Kernel, DataStructure, CGAL::Exact_predicates_tag>;
using FaceHandle = Triangulation::Face_handle;
using Edge = Triangulation::Edge;

// Floods the faces reachable from start without crossing a constraint, giving them nesting;
// the constraint edges met on the way are collected for the next level.
void FloodRegion(const Triangulation& triangulation, FaceHandle start, int nesting, std::vector<Edge>& border)
{
    if (start->info().nesting != -1)
        return;
    std::vector<FaceHandle> pending{start};
    while (!pending.empty()) {
        const FaceHandle face = pending.back();
        pending.pop_back();
        if (face->info().nesting != -1)
            continue;
        face->info().nesting = nesting;
        for (int i = 0; i < 3; ++i) {
            const FaceHandle neighbour = face->neighbor(i);
            if (neighbour->info().nesting != -1)
                continue;
            if (triangulation.is_constrained(Edge(face, i)))
                border.emplace_back(face, i);
            else
                pending.push_back(neighbour);
        }
    }
}

void MarkNesting(const Triangulation& triangulation)
{
    std::vector<Edge> border;
    FloodRegion(triangulation, triangulation.infinite_face(), 0, border);
    while (!border.empty()) {
        const Edge edge = border.back();
        border.pop_back();
        const FaceHandle across = edge.first->neighbor(edge.second);
        if (across->info().nesting == -1)
            FloodRegion(triangulation, across, edge.first->info().nesting + 1, border);
    }
}

} // namespace

void TriangulateOutline(const std::vector<cml::vector2f>& outline, std::vector<TRIANGLE<float>>& triangles)
{
    if (outline.size() < 3)
        return;
    try {
        Triangulation triangulation;
        std::vector<Triangulation::Vertex_handle> vertices;
        vertices.reserve(outline.size());
        for (const cml::vector2f& point : outline)
            vertices.push_back(triangulation.insert(Kernel::Point_2(point[0], point[1])));
        for (size_t i = 0; i < vertices.size(); ++i) {
            const auto& from = vertices[i];
            const auto& to = vertices[(i + 1) % vertices.size()];
            if (from != to) // repeated points
                triangulation.insert_constraint(from, to);
        }
        if (triangulation.dimension() < 2)
            return;

        MarkNesting(triangulation);
        for (const FaceHandle face : triangulation.finite_face_handles()) {
            if (face->info().nesting % 2 == 0)
                continue;
            const auto corner = [&](int i) {
                const Kernel::Point_2& p = face->vertex(i)->point();
                return cml::vector2f(static_cast<float>(p.x()), static_cast<float>(p.y()));
            };
            triangles.emplace_back(corner(0), corner(1), corner(2));
        }
    } catch (const std::exception&) {
        // An outline the library refuses has no triangles, like one of fewer than three points.
    }
}

} // namespace Engine::internal
