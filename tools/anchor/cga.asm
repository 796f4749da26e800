; The busy anchor: a DOS program that sets CGA mode 4 (320 x 200, four
; colours) and rewrites the whole screen at B800:0000 every frame, waiting for
; the vertical retrace (bit 3 of port 3DAh) between frames, with a pattern that
; changes each frame so every line differs.  Ends after about two minutes
; (2,200 ticks of the BIOS count).  Assemble: nasm -f bin -o cga.com cga.asm
        org 100h
        mov ax, 0004h           ; CGA 320 x 200, four colours
        int 10h
        mov ax, 40h
        mov ds, ax
        mov si, [6Ch]        ; the tick at the start
        mov ax, 0B800h
        mov es, ax
        mov dx, 3DAh
        xor bp, bp              ; the frame count
frame:  in al, dx               ; out of a retrace first
        test al, 8
        jnz frame
retrace: in al, dx              ; then to the start of the next
        test al, 8
        jz retrace
        inc bp
        mov ax, bp              ; a pattern of the frame: every byte changes
        mov ah, al
        rol ah, 3
        xor di, di
        mov cx, 8192            ; both banks, 16 KB
        rep stosw
        mov ax, [6Ch]
        sub ax, si
        cmp ax, 2200
        jb frame
        mov ax, 0003h           ; back to text
        int 10h
        mov ax, 4C00h
        int 21h
