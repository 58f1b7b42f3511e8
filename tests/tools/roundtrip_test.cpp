// assemble -> program file -> parse -> disassemble -> assemble gives the
// same bytes, for written programs, the documented example, odd raw images
// and random ones.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "runtime/image_layout.h"
#include "runtime/opcodes.h"
#include "runtime/program_header.h"
#include "tests/tools/asm_test_support.h"
#include "tools/asm/disassembler.h"

namespace qor::asmtool {
namespace {

// Checks the whole cycle and returns the listing for further checks.
std::string expect_round_trip(const std::vector<int32_t>& image) {
    std::vector<uint8_t> file;
    EXPECT_TRUE(build_program_file(image, file));
    std::vector<int32_t> parsed;
    std::string error;
    EXPECT_TRUE(parse_program_file(file, parsed, error)) << error;
    EXPECT_EQ(parsed, image);
    std::string listing = disassemble(parsed);
    std::vector<int32_t> again;
    Diagnostics diags;
    EXPECT_TRUE(assemble(listing, again, diags)) << format_diagnostics("listing", diags) << listing;
    std::vector<uint8_t> file2;
    EXPECT_TRUE(build_program_file(again, file2));
    EXPECT_TRUE(file2 == file) << "listing does not assemble to the same file:\n" << listing;
    return listing;
}

const char kGame[] = R"(
.max_processes 32
const SPEED = 4
global ship_entry = ship
global score = 0
global table[6] = 1, 2, 3
string name[15] = "player"
local energy = 100

program main
    private i, count = 3
    PUSH "started"
    CALLBD exit
    PUSH 0
    CALLB load_pcm/wav
    PUSHG timer[2]
    POP
.loop:
    PUSH 10
    PUSH 20
    CALLP ship
    POP
    PUSHL i
    PUSH 1
    CASE .one
    POP
    FRAME
    JMP .loop
.one:
    CLONE .loop
    RET
end

process ship(pos_x, pos_y)
    private dx = SPEED
.move:
    PUSHLADDR pos_x
    PUSHL dx
    ADDSET
    POP
    FRAME
    JMP .move
end

function twice(score)
    PUSHG score
    MULI 2
    RETV
end
)";

TEST(RoundTrip, WrittenProgram) {
    std::vector<int32_t> image = assemble_ok(kGame);
    ASSERT_FALSE(image.empty());
    std::string listing = expect_round_trip(image);
    // The listing names what it can.
    for (const char* part : {"CALLBD exit", "CALLB load_pcm/wav", "PUSHG timer[2]", "PARAML pos_x",
                             "PUSHLADDR pos_x", "; local template", ".zero 1588", "\"started\"",
                             "string marker, 15 characters"}) {
        EXPECT_NE(listing.find(part), std::string::npos) << part << "\n" << listing;
    }
    int32_t status = image[H_LOCAL_TEMPLATE] + L_status;
    EXPECT_NE(listing.find("; " + std::to_string(status) + " status"), std::string::npos) << listing;
    // Calls and jumps go to labels placed where the code starts.
    int32_t ship = image[FIRST_PROGRAM_WORD];
    ASSERT_EQ(image[size_t(ship)], OP_TYPE);
    EXPECT_NE(listing.find("CALLP L" + std::to_string(ship)), std::string::npos) << listing;
    EXPECT_NE(listing.find("\nL" + std::to_string(ship) + ":\n"), std::string::npos) << listing;
}

// The example of the documentation assembles and survives the cycle.
TEST(RoundTrip, DocumentedExample) {
    std::ifstream in(QOR_TOOLS_README);
    ASSERT_TRUE(in) << QOR_TOOLS_README;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string doc = ss.str();
    size_t start = doc.find("```qasm\n");
    ASSERT_NE(start, std::string::npos) << "the README has no ```qasm example";
    start += 8;
    size_t end = doc.find("```", start);
    ASSERT_NE(end, std::string::npos);
    std::vector<int32_t> image = assemble_ok(doc.substr(start, end - start));
    ASSERT_FALSE(image.empty());
    expect_round_trip(image);
}

// Words no assembler source would make still come back exactly: upper
// bits set, an unknown code, a jump into an operand, an instruction cut off
// by the end of the image, PRIVDATA words that look like code, text and a
// marker in data, a target at the very end.
TEST(RoundTrip, OddRawImage) {
    std::vector<int32_t> image = assemble_ok(R"(
.header flags=0x281 start_ip=entry local_template=tmpl max_processes=-1 word4=0x12345678 private_count=0 public_count=3 word7=-7 process_area=99999
    .word 5, 0, 0, -1
.org 1597
entry: PUSH 0x101
    .word 57
    PRIVDATA after
    .word 32, 30
after: JF inside
    CALLP last
    CLONE end
    JMP entry + 1
    .word 0x101
inside: .word 0xDAD00002, 0x636261, 0, 'z'
tmpl: .word 2, 0, 0x1E
last: CASERANGE 5
    .word 1
end:
)");
    ASSERT_EQ(image.size(), 1623u);
    EXPECT_EQ(image[1611], 1598);
    std::string listing = expect_round_trip(image);
    for (const char* part : {".header flags=0x281 start_ip=L1597 local_template=L1617", "; 9 mouse.pos_x",
                             "PRIVDATA L1604", "JMP 1598", "CALLP L1620", "CLONE L1623", "\nL1623:\n", "; 1599 no-op",
                             "\"abc\"", "string marker, 3 characters", "; 1619 type_code"}) {
        EXPECT_NE(listing.find(part), std::string::npos) << part << "\n" << listing;
    }
}

// Images of random words, biased towards instructions, addresses, zero
// runs, text and markers.
std::vector<int32_t> random_image(uint32_t seed) {
    std::mt19937 rng(seed);
    auto below = [&](uint32_t n) { return uint32_t(rng() % n); };
    size_t size = H_IMAGE_BYTES + 1 + below(seed % 3 == 0 ? 3000 : 400);
    std::vector<int32_t> im(size);
    for (size_t i = 0; i < im.size();) {
        switch (below(8)) {
            case 0: case 1: im[i++] = int32_t(below(126)); break;  // an instruction code
            case 2: {
                size_t run = 1 + below(12);
                for (; run && i < im.size(); run--) im[i++] = 0;
                break;
            }
            case 3: im[i++] = int32_t(H_IMAGE_BYTES + below(uint32_t(size - H_IMAGE_BYTES + 1))); break;
            case 4: im[i++] = int32_t(rng()); break;
            case 5: im[i++] = int32_t(0x20202020u + (rng() & 0x3F3F3F3Fu)) & (below(2) ? -1 : 0xFFFF); break;
            case 6: im[i++] = int32_t(STRING_MARKER | below(100)); break;
            default: im[i++] = -int32_t(below(1000)); break;
        }
    }
    const int32_t flags[] = {0, 1, int32_t(FLAG_TRACE), int32_t(FLAG_TRACE | FLAG_IGNORE_ERRORS | 1)};
    im[H_PROGRAM_FLAGS] = flags[below(4)];
    im[H_START_IP] = int32_t(H_IMAGE_BYTES + below(uint32_t(size - H_IMAGE_BYTES)));
    im[H_LOCAL_TEMPLATE] = below(4) ? int32_t(below(uint32_t(size))) : int32_t(rng());
    im[H_PUBLIC_COUNT] = int32_t(below(60));
    return im;
}

TEST(RoundTrip, RandomImages) {
    for (uint32_t seed = 1; seed <= 60; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        expect_round_trip(random_image(seed));
        if (HasFatalFailure() || HasNonfatalFailure()) break;
    }
}

}  // namespace
}  // namespace qor::asmtool
