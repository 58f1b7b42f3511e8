// The instruction set: code, name and number of operand words.
// The interpreter, the assembler and the disassembler all expand this one
// list. Codes missing from it (0, 57..59, 126..255) are one-word no-ops.
#pragma once

#include <cstdint>

// X(code, NAME, operand words, values taken, values left)
// The last two give the instruction's effect on the value stack: it needs
// `taken` values on the stack and replaces them with `left` values. -1 in
// both marks the calls, whose effect depends on the built-in or the process
// called. The effect is that of straight-line execution: the control
// instructions (JMP, RET, FRAME ...) are for the reader to interpret.
#define QOR_OPCODES(X) \
    X(0, NOP, 0, 0, 0) \
    X(1, PUSH, 1, 0, 1) \
    X(2, ASSIGN, 0, 2, 1) \
    X(3, OR, 0, 2, 1) \
    X(4, XOR, 0, 2, 1) \
    X(5, AND, 0, 2, 1) \
    X(6, EQ, 0, 2, 1) \
    X(7, NE, 0, 2, 1) \
    X(8, GT, 0, 2, 1) \
    X(9, LT, 0, 2, 1) \
    X(10, LE, 0, 2, 1) \
    X(11, GE, 0, 2, 1) \
    X(12, ADD, 0, 2, 1) \
    X(13, SUB, 0, 2, 1) \
    X(14, MUL, 0, 2, 1) \
    X(15, QUOT, 0, 2, 1) \
    X(16, REM, 0, 2, 1) \
    X(17, NEG, 0, 1, 1) \
    X(18, LOAD, 0, 1, 1) \
    X(19, NOT, 0, 1, 1) \
    X(20, ADDID, 0, 1, 1) \
    X(21, PUSHID, 0, 0, 1) \
    X(22, SKIP, 1, 0, 0) \
    X(23, JMP, 1, 0, 0) \
    X(24, JF, 1, 1, 0) \
    X(25, CALLB, 1, -1, -1) \
    X(26, CALLP, 1, -1, -1) \
    X(27, RET, 0, 0, 0) \
    X(28, POP, 0, 1, 0) \
    X(29, FRAME, 0, 0, 0) \
    X(30, PARAMS, 1, 0, 0) \
    X(31, PARAM, 0, 1, 0) \
    X(32, TYPE, 1, 0, 0) \
    X(33, PRIVDATA, 1, 0, 0) \
    X(34, CASE, 1, 2, 1) \
    X(35, CASERANGE, 1, 3, 1) \
    X(36, SHR, 0, 2, 1) \
    X(37, SHL, 0, 2, 1) \
    X(38, INCPRE, 0, 1, 1) \
    X(39, INCPOST, 0, 1, 1) \
    X(40, DECPRE, 0, 1, 1) \
    X(41, DECPOST, 0, 1, 1) \
    X(42, ADDSET, 0, 2, 1) \
    X(43, SUBSET, 0, 2, 1) \
    X(44, MULSET, 0, 2, 1) \
    X(45, QUOTSET, 0, 2, 1) \
    X(46, REMSET, 0, 2, 1) \
    X(47, ANDSET, 0, 2, 1) \
    X(48, ORSET, 0, 2, 1) \
    X(49, XORSET, 0, 2, 1) \
    X(50, SHRSET, 0, 2, 1) \
    X(51, SHLSET, 0, 2, 1) \
    X(52, PRIVSKIP, 1, 0, 0) \
    X(53, RETV, 0, 1, 0) \
    X(54, CLONE, 1, 0, 0) \
    X(55, FRAMEP, 0, 1, 0) \
    X(56, IMPORT, 1, 0, 0) \
    X(60, PUSH2, 2, 0, 2) \
    X(61, PUSH3, 3, 0, 3) \
    X(62, PUSH4, 4, 0, 4) \
    X(63, ASSIGNPOP, 0, 2, 0) \
    X(64, PUSHLADDR, 1, 0, 1) \
    X(65, PUSHG, 1, 0, 1) \
    X(66, LOADL, 0, 1, 1) \
    X(67, PUSHL, 1, 0, 1) \
    X(68, PARAML, 1, 0, 0) \
    X(69, INDEX, 0, 2, 1) \
    X(70, CALLBD, 1, -1, -1) \
    X(71, ADDI, 1, 1, 1) \
    X(72, LOADI, 1, 1, 1) \
    X(73, MULI, 1, 1, 1) \
    X(74, INDEXSCALE, 1, 2, 1) \
    X(75, STOREI, 1, 1, 0) \
    X(76, SUBI, 1, 1, 1) \
    X(77, QUOTI, 1, 1, 1) \
    X(78, BLOAD, 0, 2, 1) \
    X(79, BASSIGN, 0, 3, 1) \
    X(80, BINCPRE, 0, 2, 1) \
    X(81, BINCPOST, 0, 2, 1) \
    X(82, BDECPRE, 0, 2, 1) \
    X(83, BDECPOST, 0, 2, 1) \
    X(84, BADDSET, 0, 3, 1) \
    X(85, BSUBSET, 0, 3, 1) \
    X(86, BMULSET, 0, 3, 1) \
    X(87, BQUOTSET, 0, 3, 1) \
    X(88, BREMSET, 0, 3, 1) \
    X(89, BANDSET, 0, 3, 1) \
    X(90, BORSET, 0, 3, 1) \
    X(91, BXORSET, 0, 3, 1) \
    X(92, BSHRSET, 0, 3, 1) \
    X(93, BSHLSET, 0, 3, 1) \
    X(94, BPARAM, 0, 2, 0) \
    X(95, SCOPY, 0, 2, 1) \
    X(96, SPAD, 0, 3, 3) \
    X(97, SCAT, 0, 2, 1) \
    X(98, SADD, 0, 2, 1) \
    X(99, SSUB, 0, 2, 1) \
    X(100, SSUBSET, 0, 2, 1) \
    X(101, SLEN, 0, 1, 1) \
    X(102, SEQ, 0, 2, 1) \
    X(103, SNE, 0, 2, 1) \
    X(104, SGT, 0, 2, 1) \
    X(105, SLT, 0, 2, 1) \
    X(106, SLE, 0, 2, 1) \
    X(107, SGE, 0, 2, 1) \
    X(108, SPARAM, 0, 1, 0) \
    X(109, WLOAD, 0, 2, 1) \
    X(110, WASSIGN, 0, 3, 1) \
    X(111, WINCPRE, 0, 2, 1) \
    X(112, WINCPOST, 0, 2, 1) \
    X(113, WDECPRE, 0, 2, 1) \
    X(114, WDECPOST, 0, 2, 1) \
    X(115, WADDSET, 0, 3, 1) \
    X(116, WSUBSET, 0, 3, 1) \
    X(117, WMULSET, 0, 3, 1) \
    X(118, WQUOTSET, 0, 3, 1) \
    X(119, WREMSET, 0, 3, 1) \
    X(120, WANDSET, 0, 3, 1) \
    X(121, WORSET, 0, 3, 1) \
    X(122, WXORSET, 0, 3, 1) \
    X(123, WSHRSET, 0, 3, 1) \
    X(124, WSHLSET, 0, 3, 1) \
    X(125, WPARAM, 0, 2, 0)

namespace qor {

enum Opcode : uint8_t {
#define QOR_OP_ENUM(code, name, ...) OP_##name = code,
    QOR_OPCODES(QOR_OP_ENUM)
#undef QOR_OP_ENUM
};

struct OpcodeInfo {
    const char* name;  // nullptr: not an instruction (a one-word no-op)
    int operands;
    int taken = 0;  // values the instruction needs on the stack (-1: a call)
    int left = 0;   // values it leaves in their place
};

// Indexed by the low 8 bits of an instruction word.
const OpcodeInfo& opcode_info(uint32_t code);

// Code for a name (case-insensitive), or -1.
int opcode_by_name(const char* name);

}  // namespace qor
