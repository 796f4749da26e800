; The waiting anchor: a DOS program that does what a game waiting for a key
; does at its simplest, spinning on the BIOS tick count at 0040:006C, for
; about two minutes (2,200 ticks), then ends.  Assemble: nasm -f bin -o tick.com tick.asm
        org 100h
        mov ax, 40h
        mov es, ax
        mov cx, 2200
next:   mov bx, [es:6Ch]
spin:   cmp bx, [es:6Ch]
        je spin
        loop next
        mov ax, 4C00h
        int 21h
