// The smallest PDF the self-test can print, save and show: one A4 page with one line of text.

/** The title written on the page when none is given. */
export const MINIMAL_PDF_TITLE = 'Fennwold self-test';

/** A one-page PDF 1.4 (595 × 842 points) showing `title` in Helvetica, as UTF-8 bytes. */
export function minimalPdf(title: string = MINIMAL_PDF_TITLE): Uint8Array {
  // Only printable ASCII, and nothing that would end or escape the PDF string.
  const text = [...title].filter((c) => c >= ' ' && c <= '~' && c !== '(' && c !== ')' && c !== '\\').join('');
  const content = `BT /F1 24 Tf 72 760 Td (${text}) Tj ET`;
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  // Every character is ASCII, so a character offset is a byte offset.
  let out = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) out += `${String(offset).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(out);
}
