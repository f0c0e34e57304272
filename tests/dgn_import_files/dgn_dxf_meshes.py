"""What ezdxf reads of the meshes in the DXF file that a DGN conversion wrote.
Prints, one a line: "POLYFACE <vertices> <faces> <index sum>" for each
polyface mesh of model space (the index sum adds every vertex number of its
face records, negative ones as stored), "POLYMESH <m> <n> <vertices>" for
each polygon mesh, "STRAYS <count>" for the vertices and face records of
those meshes whose layer is not their mesh's, and "AUDIT <errors>"."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
strays = 0
for e in doc.modelspace():
    if e.dxftype() != "POLYLINE":
        continue
    if e.is_poly_face_mesh or e.is_polygon_mesh:
        strays += sum(1 for v in e.vertices if v.dxf.layer != e.dxf.layer)
    if e.is_poly_face_mesh:
        vertices = [v for v in e.vertices if v.is_poly_face_mesh_vertex]
        faces = [v for v in e.vertices if v.is_face_record]
        total = 0
        for f in faces:
            for name in ("vtx0", "vtx1", "vtx2", "vtx3"):
                total += f.dxf.get(name, 0)
        print("POLYFACE", len(vertices), len(faces), total)
    elif e.is_polygon_mesh:
        print("POLYMESH", e.dxf.m_count, e.dxf.n_count, len(e.vertices))
print("STRAYS", strays)
# After the count: the audit moves stray vertices onto their mesh's layer.
print("AUDIT", len(doc.audit().errors))
