/* Context switch of the game coroutine (x86-64, System V).
 *
 * A context is 64 bytes: rip, rsp, rbp, rbx, r12, r13, r14, r15 (the stack
 * pointer second). Only callee-saved registers are kept: the switch is an
 * ordinary function call for both sides.
 *
 *   void fiber_ctx_swap(FiberContext* save, const FiberContext* load);
 *     saves the caller into save and continues the context in load.
 *   fiber_ctx_start: first instruction of a fresh context; calls r13(r12)
 *     with a 16-byte aligned stack. The called function never returns.
 */
        .text
        .globl  fiber_ctx_swap
        .type   fiber_ctx_swap, @function
        .p2align 4
fiber_ctx_swap:
        .cfi_startproc
        movq    (%rsp), %rax            /* return address */
        leaq    8(%rsp), %rcx           /* stack pointer after the return */
        movq    %rax, 0(%rdi)
        movq    %rcx, 8(%rdi)
        movq    %rbp, 16(%rdi)
        movq    %rbx, 24(%rdi)
        movq    %r12, 32(%rdi)
        movq    %r13, 40(%rdi)
        movq    %r14, 48(%rdi)
        movq    %r15, 56(%rdi)
        movq    16(%rsi), %rbp
        movq    24(%rsi), %rbx
        movq    32(%rsi), %r12
        movq    40(%rsi), %r13
        movq    48(%rsi), %r14
        movq    56(%rsi), %r15
        movq    8(%rsi), %rsp
        jmpq    *0(%rsi)
        .cfi_endproc
        .size   fiber_ctx_swap, .-fiber_ctx_swap

        .globl  fiber_ctx_start
        .type   fiber_ctx_start, @function
        .p2align 4
fiber_ctx_start:
        .cfi_startproc
        .cfi_undefined rip
        movq    %r12, %rdi
        andq    $-16, %rsp
        callq   *%r13
        ud2
        .cfi_endproc
        .size   fiber_ctx_start, .-fiber_ctx_start

        .section .note.GNU-stack,"",@progbits
