// The 3D mesh asset: an indexed triangle list read from a ".mesh" ("TRIS") file, in the vertex
// layout with normals, shared through the asset manager by name.
#pragma once
#include "engine/core/asset.h"
#include "engine/core/string.h"
#include "engine/graphics/vertex_array.h"
#include <cstdint>
#include <memory>
#include <vector>

class TModel : public TAsset {
public:
    static void ClassId();
    const char* GetClassName() const override;
    bool IsKindOf(TAssetClassId id) const override;
    ~TModel() override;
    void ReleaseDeviceData() override {}  // the mesh lives in main memory
    void Restore() override { Reload(); }

    static std::shared_ptr<TModel> Get(const TString& name);
    // Loads the file, replacing any mesh held before.
    bool Init(const TString& path);
    void Reload();

    bool HasMesh() const { return mMesh != nullptr; }
    const TUnlitVertex* GetVertices() const { return mMesh ? mMesh->vertices.data() : nullptr; }
    uint16_t GetVertexCount() const { return mMesh ? mMesh->vertexCount : 0; }
    const uint16_t* GetIndices() const { return mMesh ? mMesh->indices.data() : nullptr; }
    int GetIndexCount() const { return mMesh ? mMesh->indexCount : 0; }

private:
    struct Mesh {
        std::vector<TUnlitVertex> vertices;
        uint16_t vertexCount = 0;
        std::vector<uint16_t> indices;
        int indexCount = 0;
    };

    std::unique_ptr<Mesh> mMesh;
    TString mFileName;
};
