local function work(size, rounds)
  local maxit, inside, total = 50, 0, 0
  for round = 1, rounds do
  for y = 0, size - 1 do
    for x = 0, size - 1 do
      local cr = 2.0 * x / size - 1.5
      local ci = 2.0 * y / size - 1.0
      local zr, zi, xx, yy = 0.0, 0.0, 0.0, 0.0
      local it = 0
      while it < maxit and xx + yy <= 4.0 do
        zi = 2.0 * zr * zi + ci
        zr = xx - yy + cr
        xx = zr * zr
        yy = zi * zi
        it = it + 1
      end
      if it == maxit then inside = inside + 1 end
      total = total + it
    end
  end
  end
  return inside * 100000 + total % 100000
end
print(work(100, 1))
