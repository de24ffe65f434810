/* The generated images, carried as they are; the build puts their folder on the
   include path. */
	.section .rodata.vivora_images,"a"
	.balign 16
	.global g_abImageBlob
	.type g_abImageBlob, @object
g_abImageBlob:
	.incbin "images.bin"
	.size g_abImageBlob, . - g_abImageBlob

	.balign 4
	.global g_abImageIndex
	.type g_abImageIndex, @object
g_abImageIndex:
	.incbin "images.idx"
	.size g_abImageIndex, . - g_abImageIndex

	.section .note.GNU-stack,"",@progbits
