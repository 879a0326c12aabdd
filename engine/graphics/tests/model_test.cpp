// Meshes: "TRIS" files built here, good and damaged.
#include "engine/graphics/model.h"
#include "engine/core/path_map.h"
#include "engine/core/asset_manager.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace {

// Builds small binary meshes in memory, stores them in a temporary asset folder and checks what
// TModel makes of them. MeshBytes appends fields to a byte vector, and Triangle uses it to
// assemble a valid mesh that tests store as it is or damage first. The ModelTest fixture writes
// the bytes and rescans the folder, so each asset must be written before it is asked for by name.
// Its log search then tells a quiet refusal from a reported one.
class MeshBytes {
public:
    // Reads exactly four characters, so the tag must have at least four; no terminator is stored.
    MeshBytes& Tag(const char* tag) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(tag[i]));
        return *this;
    }
    // Low byte first. A negative value keeps its two's complement bits: -250 is 0xFF06, stored as
    // 06 FF.
    MeshBytes& U16(int value) {
        bytes.push_back(uint8_t(value & 0xFF));
        bytes.push_back(uint8_t((value >> 8) & 0xFF));
        return *this;
    }
    // One vertex of eight thousandths.
    MeshBytes& Vertex(std::initializer_list<int> values) {
        for (int v : values)
            U16(v);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// Three vertices and one triangle (0, 1, 2).
MeshBytes Triangle() {
    MeshBytes m;
    // The second count is in triangles, not indices. The whole mesh takes 8 bytes of header, 3 *
    // 16 of vertices and 3 * 2 of indices: 62.
    m.Tag("TRIS").U16(3).U16(1);
    m.Vertex({1500, -250, 0, 0, 0, 1000, 0, 1000});
    // 32767 and -32768 are the ends of the signed 16-bit range, so a reader that took them as
    // unsigned would fail on y.
    m.Vertex({32767, -32768, 1, 0, 1000, 0, 1000, 0});
    m.Vertex({0, 0, 0, 0, 0, 0, 500, 500});
    m.U16(0).U16(1).U16(2);
    return m;
}

// A temporary asset tree, log folder and asset manager of its own.
class ModelTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep tests running at the same time out of each other's
        // folders.
        mRoot = testing::TempDir() + "model-" + info->name() + "-" + std::to_string(getpid());
        std::filesystem::remove_all(mRoot);
        std::filesystem::create_directories(mRoot + "/assets");
        std::filesystem::create_directories(mRoot + "/log");
        SetLogFolder((mRoot + "/log").c_str());
        ClearAssetNameMap();
        SetAssetFolder((mRoot + "/assets").c_str());
        mAssets = std::make_unique<TAssetManager>();
    }
    void TearDown() override {
        // The manager goes before the name map is cleared and the folders are deleted.
        mAssets.reset();
        SetLogFolder(nullptr);
        ClearAssetNameMap();
        std::filesystem::remove_all(mRoot);
    }
    void WriteAsset(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = std::filesystem::path(mRoot) / "assets" / name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the scan. Writing an existing name replaces its content.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    }
    // A log file that doesn't exist gives false, the same as one without the text.
    bool Logged(const std::string& text) {
        std::ifstream in(mRoot + "/log/logfile.txt");
        std::string line;
        while (std::getline(in, line))
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::string mRoot;
    std::unique_ptr<TAssetManager> mAssets;
};

}  // namespace

TEST_F(ModelTest, ReadsVerticesAsThousandthsAndIndices) {
    WriteAsset("meshes/tri.mesh", Triangle().bytes);
    std::shared_ptr<TModel> model = TModel::Get("meshes/tri.mesh");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetVertexCount(), 3);
    ASSERT_EQ(model->GetIndexCount(), 3);
    const TUnlitVertex* v = model->GetVertices();
    EXPECT_FLOAT_EQ(v[0].x, 1.5f);
    EXPECT_FLOAT_EQ(v[0].y, -0.25f);
    EXPECT_FLOAT_EQ(v[0].nz, 1.0f);
    EXPECT_FLOAT_EQ(v[0].v, 1.0f);
    EXPECT_FLOAT_EQ(v[1].x, 32.767f);
    EXPECT_FLOAT_EQ(v[1].y, -32.768f);
    EXPECT_FLOAT_EQ(v[1].z, 0.001f);
    EXPECT_FLOAT_EQ(v[2].u, 0.5f);
    EXPECT_EQ(model->GetIndices()[0], 0);
    EXPECT_EQ(model->GetIndices()[2], 2);
    EXPECT_STREQ(model->GetClassName(), "TModel");
    EXPECT_TRUE(model->IsKindOf(&TAsset::ClassId));

    // Shared while held; reloading keeps the same mesh.
    EXPECT_EQ(TModel::Get("meshes/tri.mesh"), model);
    model->Restore();
    EXPECT_EQ(model->GetIndexCount(), 3);
}

TEST_F(ModelTest, RefusesDamagedFilesWithoutReadingPastThem) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        MeshBytes m = Triangle();
        m.bytes[0] = 'X';
        cases.push_back({"wrong tag", m.bytes});
    }
    {
        MeshBytes m = Triangle();
        // Keeps the tag and the vertex count but cuts off the triangle count.
        m.bytes.resize(6);
        cases.push_back({"header cut short", m.bytes});
    }
    {
        MeshBytes m = Triangle();
        m.bytes.resize(m.bytes.size() - 1);
        cases.push_back({"last index cut short", m.bytes});
    }
    {
        MeshBytes m;
        m.Tag("TRIS").U16(65535).U16(65535);
        cases.push_back({"counts far past the data", m.bytes});
    }
    {
        MeshBytes m = Triangle();
        // The last index fills the final two bytes, so its low byte is the one before the end.
        m.bytes[m.bytes.size() - 2] = 3;  // index 3 of three vertices
        cases.push_back({"index past the vertices", m.bytes});
    }
    cases.push_back({"empty file", {}});
    for (const Case& c : cases) {
        WriteAsset("bad.mesh", c.bytes);
        TModel model;
        EXPECT_FALSE(model.Init("bad.mesh")) << c.what;
        EXPECT_FALSE(model.HasMesh()) << c.what;
        EXPECT_FALSE(TModel::Get("bad.mesh")) << c.what;
    }
    // Damaged data is refused quietly; only a missing file is logged.
    EXPECT_FALSE(Logged("TModel::Init"));
}

TEST_F(ModelTest, EmptyMeshLoadsAndNamesNeedTheExtension) {
    MeshBytes empty;
    empty.Tag("TRIS").U16(0).U16(0);
    WriteAsset("empty.mesh", empty.bytes);
    std::shared_ptr<TModel> model = TModel::Get("empty.mesh");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetVertexCount(), 0);
    EXPECT_EQ(model->GetIndexCount(), 0);

    // The bytes are valid, so only the name can cause the refusal.
    WriteAsset("tri.msh", Triangle().bytes);
    EXPECT_FALSE(TModel::Get("tri.msh"));
    EXPECT_FALSE(Logged("TModel::Init"));

    // This comes after the check for a quiet log, because the line it causes stays in the file.
    EXPECT_FALSE(TModel::Get("missing.mesh"));
    EXPECT_TRUE(Logged("TModel::Init: Failed to load missing.mesh"));
}

TEST_F(ModelTest, FailedReloadDropsTheMesh) {
    WriteAsset("tri.mesh", Triangle().bytes);
    std::shared_ptr<TModel> model = TModel::Get("tri.mesh");
    ASSERT_TRUE(model);
    // Replaces the file under the loaded model with six bytes that end after the vertex count, so
    // the reload meets a short header.
    WriteAsset("tri.mesh", {'T', 'R', 'I', 'S', 3, 0});
    model->Reload();
    EXPECT_FALSE(model->HasMesh());
}
