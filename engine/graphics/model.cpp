// Meshes: the "TRIS" reader and the asset plumbing.
#include "engine/graphics/model.h"
#include "engine/core/asset_manager.h"
#include "engine/core/log.h"
#include "engine/graphics/byte_reader.h"

namespace {

// File values are thousandths.
bool ReadFixed(TByteReader& in, float* out) {
    // The signed 16 bits limit a value to -32.768 up to 32.767: a stored 1500 becomes 1.5. When
    // the bytes run out, *out keeps its former content.
    int16_t value;
    if (!in.I16(&value))
        return false;
    *out = float(value) / 1000.0f;
    return true;
}

}  // namespace

void TModel::ClassId() {}

const char* TModel::GetClassName() const { return "TModel"; }

// The address of the static ClassId function serves as the type's identity, so its body can stay
// empty.
bool TModel::IsKindOf(TAssetClassId id) const { return id == &TModel::ClassId || TAsset::IsKindOf(id); }

TModel::~TModel() = default;

std::shared_ptr<TModel> TModel::Get(const TString& name) {
    // Without a manager nothing is shared: each call reads the file again and the caller gets a
    // mesh of its own.
    TAssetManager* manager = TAssetManager::Get();
    if (manager)
        if (std::shared_ptr<TModel> found = AssetCast<TModel>(manager->Find(name)))
            return found;
    std::shared_ptr<TModel> model(new TModel());
    if (!model->Init(name))
        return nullptr;
    if (manager)
        manager->Register(name, model);
    return model;
}

bool TModel::Init(const TString& path) {
    // The old mesh goes first, so a failed load leaves the model without one, while mFileName
    // still names the last file that loaded.
    mMesh.reset();
    if (path.Find(".mesh") < 0)
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) {
        LogPrintf("TModel::Init: Failed to load %s", path.CStr());
        return false;
    }
    // Every count is checked against the bytes there and every index against the vertex
    // count, so a damaged file is refused instead of read past its end.
    TByteReader in(bytes);
    uint16_t vertexCount, triangleCount;
    if (!in.Tag("TRIS") || !in.U16(&vertexCount) || !in.U16(&triangleCount))
        return false;
    // A vertex is eight 16-bit values and a triangle three 16-bit indices: 4 vertices and 2
    // triangles need 4 * 16 + 2 * 6 = 76 bytes. Testing this before the resizes keeps a false
    // count from allocating memory.
    if (in.Remaining() < size_t(vertexCount) * 16 + size_t(triangleCount) * 6)
        return false;
    auto mesh = std::make_unique<Mesh>();
    mesh->vertexCount = vertexCount;
    mesh->vertices.resize(vertexCount);
    for (TUnlitVertex& v : mesh->vertices) {
        float* fields[8] = {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz, &v.u, &v.v};
        for (float* field : fields)
            if (!ReadFixed(in, field))
                return false;
    }
    mesh->indexCount = 3 * int(triangleCount);
    mesh->indices.resize(size_t(mesh->indexCount));
    for (uint16_t& index : mesh->indices)
        if (!in.U16(&index) || index >= vertexCount)
            return false;
    mMesh = std::move(mesh);
    mFileName = path;
    return true;
}

void TModel::Reload() {
    // Init assigns mFileName from its argument, so it is given a copy and not a reference to the
    // member itself.
    if (mMesh)
        Init(TString(mFileName));
}
