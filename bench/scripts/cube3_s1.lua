local c
local function shift(k)
  return (k % 4) / 4
end
local function work(n, rounds)
  c = {}
  for i = 0, n - 1 do
    c[i] = {}
    for j = 0, n - 1 do c[i][j] = {} end
  end
  for k = 0, n - 1 do
    for j = 0, n - 1 do
      for i = 0, n - 1 do
        c[i][j][k] = (i + 2 * j + 3 * k) % 7 + 0.0
      end
    end
  end
  for round = 1, rounds do
    for k = 0, n - 1 do
      for j = 0, n - 1 do
        for i = 0, n - 1 do
          c[i][j][k] = c[i][j][k] * 0.5 + round
        end
      end
    end
    for k = 0, n - 1 do
      for j = 0, n - 1 do
        for i = 0, n - 1 do
          c[i][j][k] = c[i][j][k] - shift(i + k)
        end
      end
    end
  end
  local sum = 0.0
  for i = 0, n - 1 do
    sum = sum + c[i][(i * 7) % n][(i * 3) % n] * (i + 1)
  end
  return math.floor(sum * 1000)
end
print(work(24, 3))
