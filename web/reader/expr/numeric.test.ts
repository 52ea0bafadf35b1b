import { describe, expect, it } from 'vitest';
import {
  determinant,
  eigenvalues,
  eigenvector,
  inverse,
  normalCdf,
  normalQuantile,
  ownExp,
  ownLn,
  rankOf,
} from './numeric';

/** Distance in units of the last place. */
function ulps(a: number, b: number): number {
  if (a === b) return 0;
  const buf = new DataView(new ArrayBuffer(16));
  buf.setFloat64(0, a);
  buf.setFloat64(8, b);
  return Number(buf.getBigInt64(0) - buf.getBigInt64(8));
}

function close(actual: number[] | null, expected: number[], tol = 1e-9) {
  expect(actual).not.toBeNull();
  expect(actual!.length).toBe(expected.length);
  actual!.forEach((v, i) => expect(Math.abs(v - expected[i])).toBeLessThanOrEqual(tol));
}

describe('own exp and ln', () => {
  // References from CPython's correctly rounded libm.
  it.each([
    [1, 2.718281828459045],
    [0.5, 1.6487212707001282],
    [-3.2, 0.04076220397836621],
    [700, 1.0142320547350045e304],
    [-700, 9.85967654375977e-305],
    [12.345, 229808.1248612461],
    [-0.001, 0.999000499833375],
  ])('exp(%d) within one ulp', (x, ref) => {
    expect(Math.abs(ulps(ownExp(x), ref))).toBeLessThanOrEqual(1);
  });

  it.each([
    [2, 0.6931471805599453],
    [10, 2.302585092994046],
    [0.1, -2.3025850929940455],
    [1e-310, -713.8013788281542],
    [5e-324, -744.4400719213812],
    [1.7976931348623157e308, 709.782712893384],
    [0.7, -0.35667494393873245],
    [1.4142135623730951, 0.3465735902799727],
  ])('ln(%d) within one ulp', (x, ref) => {
    expect(Math.abs(ulps(ownLn(x), ref))).toBeLessThanOrEqual(1);
  });

  it('edges', () => {
    expect(ownExp(0)).toBe(1);
    expect(ownExp(710)).toBe(Infinity);
    expect(ownExp(-746)).toBe(0);
    expect(ownExp(NaN)).toBeNaN();
    expect(ownLn(1)).toBe(0);
    expect(ownLn(0)).toBe(-Infinity);
    expect(ownLn(Infinity)).toBe(Infinity);
    expect(ownLn(-1)).toBeNaN();
    expect(ownExp(-745)).toBeGreaterThan(0);
  });

  it('agrees with the engine across the range', () => {
    let worst = 0;
    for (let x = -740; x < 709; x += 0.7311) worst = Math.max(worst, Math.abs(ulps(ownExp(x), Math.exp(x))));
    expect(worst).toBeLessThanOrEqual(2);
    worst = 0;
    for (let e = -300; e < 300; e += 1.37) {
      const x = 10 ** e;
      worst = Math.max(worst, Math.abs(ulps(ownLn(x), Math.log(x))));
    }
    expect(worst).toBeLessThanOrEqual(2);
  });
});

describe('normal distribution', () => {
  // References: 0.5 * erfc(-x / sqrt 2) from CPython.
  it.each([
    [0, 0.5],
    [0.5, 0.6914624612740131],
    [1, 0.8413447460685429],
    [-1, 0.15865525393145707],
    [1.4999, 0.9331798460001663],
    [1.5, 0.9331927987311419],
    [-1.5, 0.06680720126885809],
    [-1.96, 0.024997895148220428],
    [2, 0.9772498680518208],
    [-3, 0.0013498980316300957],
    [-5, 2.866515718791946e-7],
    [-8.5, 9.479534822203355e-18],
    [-20, 2.7536241186063314e-89],
    [-37, 5.725571222525139e-300],
  ])('Phi(%d)', (x, ref) => {
    expect(Math.abs(normalCdf(x) - ref)).toBeLessThanOrEqual(Math.abs(ref) * 1e-14 + 1e-16);
  });

  it('tails and not-a-number', () => {
    expect(normalCdf(41)).toBe(1);
    expect(normalCdf(-41)).toBe(0);
    expect(normalCdf(NaN)).toBeNaN();
  });

  it.each([
    [0.5, 0],
    [0.975, 1.9599639845400536],
    [0.025, -1.9599639845400538],
    [0.001, -3.090232306167813],
    [1e-10, -6.361340902404056],
    [0.9, 1.2815515655446008],
    [0.3, -0.5244005127080407],
  ])('Phi_inv(%d)', (p, ref) => {
    expect(Math.abs(normalQuantile(p) - ref)).toBeLessThanOrEqual(1e-13 * Math.max(1, Math.abs(ref)));
  });

  it('Phi_inv refuses p outside (0, 1)', () => {
    for (const p of [0, 1, -0.1, 1.5, NaN]) expect(normalQuantile(p)).toBeNaN();
  });
});

describe('matrices', () => {
  const I4 = [0, 1, 2, 3].map((i) => [0, 1, 2, 3].map((j) => (i === j ? 1 : 0)));

  it.each([
    [[[5]], 5],
    [
      [
        [1, 2],
        [3, 4],
      ],
      -2,
    ],
    [
      [
        [2, 0, 1],
        [1, 3, 2],
        [1, 1, 2],
      ],
      6,
    ],
    [I4, 1],
    [
      [
        [1, 2, 3, 4],
        [5, 6, 7, 8],
        [2, 6, 4, 8],
        [3, 1, 1, 2],
      ],
      72,
    ],
    [
      [
        [0, 2, 1, 0, 3],
        [1, 0, 2, 1, 1],
        [2, 1, 0, 3, 1],
        [1, 3, 1, 0, 2],
        [0, 1, 2, 1, 0],
      ],
      58,
    ],
    [
      [
        [1, 2, 3, 4],
        [2, 4, 6, 8],
        [0, 1, 0, 1],
        [1, 1, 1, 1],
      ],
      0,
    ],
    [
      [
        [0, 0, 0, 1],
        [0, 0, 1, 0],
        [0, 1, 0, 0],
        [1, 0, 0, 0],
      ],
      1,
    ],
  ])('det %#', (m, ref) => {
    expect(determinant(m)).toBe(ref);
  });

  it('inverse of 2x2, 3x3 and 4x4; singular ones give nothing', () => {
    expect(
      inverse([
        [4, 7],
        [2, 6],
      ]),
    ).toEqual([
      [0.6, -0.7],
      [-0.2, 0.4],
    ]);
    const inv3 = inverse([
      [2, -1, 0],
      [-1, 2, -1],
      [0, -1, 2],
    ])!;
    [
      [0.75, 0.5, 0.25],
      [0.5, 1, 0.5],
      [0.25, 0.5, 0.75],
    ].forEach((r, i) => close(inv3[i], r, 1e-15));
    const m4 = [
      [1, 2, 3, 4],
      [5, 6, 7, 8],
      [2, 6, 4, 8],
      [3, 1, 1, 2],
    ];
    const inv4 = inverse(m4)!;
    m4.forEach((row, i) =>
      [0, 1, 2, 3].forEach((j) =>
        expect(Math.abs(row.reduce((s, v, k) => s + v * inv4[k][j], 0) - (i === j ? 1 : 0))).toBeLessThan(1e-12),
      ),
    );
    expect(
      inverse([
        [1, 2],
        [2, 4],
      ]),
    ).toBeNull();
    expect(inverse([[0]])).toBeNull();
    expect(
      inverse([
        [1, 2, 3],
        [2, 4, 6],
        [1, 1, 1],
      ]),
    ).toBeNull();
  });

  it.each([
    [
      [
        [0, 0],
        [0, 0],
      ],
      0,
    ],
    [
      [
        [1, 2],
        [2, 4],
      ],
      1,
    ],
    [
      [
        [1, 2],
        [3, 4],
      ],
      2,
    ],
    [
      [
        [1, 2, 3],
        [4, 5, 6],
        [7, 8, 9],
      ],
      2,
    ],
    [[[1, 2, 3]], 1],
    [[[1], [2], [3]], 1],
    [
      [
        [1, 0, 0, 0],
        [0, 1, 0, 0],
        [0, 0, 1, 0],
      ],
      3,
    ],
    [
      [
        [1, 1],
        [1, 1 + 1e-14],
      ],
      1,
    ],
  ])('rank %#', (m, ref) => {
    expect(rankOf(m)).toBe(ref);
  });

  it.each([
    [[[7]], [7]],
    [
      [
        [2, 0],
        [0, 3],
      ],
      [3, 2],
    ],
    [
      [
        [2, 1],
        [1, 2],
      ],
      [3, 1],
    ],
    [
      [
        [4, 1],
        [2, 3],
      ],
      [5, 2],
    ],
    [
      [
        [1, 2],
        [2, 1],
      ],
      [3, -1],
    ],
    [
      [
        [-1, 2],
        [0, -3],
      ],
      [-1, -3],
    ],
    [
      [
        [1, 1],
        [-1, 3],
      ],
      [2, 2],
    ],
    [
      [
        [1, 0, 0],
        [0, 1, 0],
        [0, 0, 1],
      ],
      [1, 1, 1],
    ],
    [
      [
        [2, 0, 0],
        [0, 3, 4],
        [0, 4, 9],
      ],
      [11, 2, 1],
    ],
    [
      [
        [2, -1, 0],
        [-1, 2, -1],
        [0, -1, 2],
      ],
      [2 + Math.SQRT2, 2, 2 - Math.SQRT2],
    ],
    [
      [
        [1, 2, 0],
        [0, 3, 0],
        [2, -4, 2],
      ],
      [3, 2, 1],
    ],
    [
      [
        [6, -11, 6],
        [1, 0, 0],
        [0, 1, 0],
      ],
      [3, 2, 1],
    ],
    [
      [
        [1, 2, 3],
        [0.5, 4, 5],
        [1, 0.25, 6],
      ],
      [7.3837260364158475, 2.9130965125683, 0.7031774510158545],
    ],
    [
      [
        [3, 1, 0],
        [1, -2, 4],
        [0.5, 1, 1],
      ],
      [3.4699899531272598, 1.5972501321297448, -3.0672400852570036],
    ],
  ])('eig %#', (m, ref) => {
    close(eigenvalues(m), ref);
  });

  it('whole-number eigenvalues come out exactly', () => {
    expect(
      eigenvalues([
        [2, 1],
        [1, 2],
      ]),
    ).toEqual([3, 1]);
    expect(
      eigenvalues([
        [6, -11, 6],
        [1, 0, 0],
        [0, 1, 0],
      ]),
    ).toEqual([3, 2, 1]);
    expect(
      eigenvalues([
        [2, 0, 0],
        [0, 3, 4],
        [0, 4, 9],
      ]),
    ).toEqual([11, 2, 1]);
  });

  it('complex eigenvalues give nothing', () => {
    expect(
      eigenvalues([
        [0, -1],
        [1, 0],
      ]),
    ).toBeNull();
    expect(
      eigenvalues([
        [0, 1, 0],
        [0, 0, 1],
        [1, 0, 0],
      ]),
    ).toBeNull();
    expect(
      eigenvalues([
        [4, 1, 2],
        [0, 2, 1],
        [1, 0, 3],
      ]),
    ).toBeNull();
  });

  it('eigenvectors are unit, signed and satisfy M v = lambda v', () => {
    expect(
      eigenvector(
        [
          [2, 0],
          [0, 3],
        ],
        1,
      ),
    ).toEqual([0, 1]);
    expect(
      eigenvector(
        [
          [2, 0],
          [0, 3],
        ],
        2,
      ),
    ).toEqual([1, 0]);
    const v = eigenvector(
      [
        [2, 1],
        [1, 2],
      ],
      1,
    )!;
    close(v, [Math.SQRT1_2, Math.SQRT1_2], 1e-15);
    const m = [
      [3, 1, 0],
      [1, -2, 4],
      [0.5, 1, 1],
    ];
    const vals = eigenvalues(m)!;
    for (let k = 1; k <= 3; k++) {
      const u = eigenvector(m, k)!;
      expect(Math.hypot(...u)).toBeCloseTo(1, 14);
      m.forEach((row, i) =>
        expect(Math.abs(row.reduce((s, x, j) => s + x * u[j], 0) - vals[k - 1] * u[i])).toBeLessThan(1e-12),
      );
      expect(u.find((x) => Math.abs(x) > 1e-9)!).toBeGreaterThan(0);
    }
    expect(eigenvector([[5]], 1)).toEqual([1]);
  });

  it('repeated or complex eigenvalues have no unique eigenvector', () => {
    expect(
      eigenvector(
        [
          [2, 0],
          [0, 2],
        ],
        1,
      ),
    ).toBeNull();
    expect(
      eigenvector(
        [
          [1, 1],
          [-1, 3],
        ],
        1,
      ),
    ).toBeNull();
    expect(
      eigenvector(
        [
          [0, -1],
          [1, 0],
        ],
        1,
      ),
    ).toBeNull();
  });
});
