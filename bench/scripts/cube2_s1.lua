local c
local function shift(k)
  return (k % 4) / 4
end
local function work(n, rounds)
  c = {}
  for r = 0, n * n - 1 do c[r] = {} end
  for k = 0, n - 1 do
    for j = 0, n - 1 do
      for i = 0, n - 1 do
        c[i * n + j][k] = (i + 2 * j + 3 * k) % 7 + 0.0
      end
    end
  end
  for round = 1, rounds do
    for k = 0, n - 1 do
      for j = 0, n - 1 do
        local r = j
        for i = 0, n - 1 do
          c[r][k] = c[r][k] * 0.5 + round
          r = r + n
        end
      end
    end
    for k = 0, n - 1 do
      for j = 0, n - 1 do
        local r = j
        for i = 0, n - 1 do
          c[r][k] = c[r][k] - shift(i + k)
          r = r + n
        end
      end
    end
  end
  local sum = 0.0
  for i = 0, n - 1 do
    sum = sum + c[i * n + (i * 7) % n][(i * 3) % n] * (i + 1)
  end
  return math.floor(sum * 1000)
end
print(work(24, 3))
