local function bump(k)
  return k % 3 + 1
end
local function work(n, rounds)
  local c = {}
  for i = 0, n - 1 do
    c[i] = {}
    for j = 0, n - 1 do
      c[i][j] = {}
      for k = 0, n - 1 do
        c[i][j][k] = (i + 2 * j + 3 * k) % 7
      end
    end
  end
  local total = 0
  for round = 1, rounds do
    for i = 0, n - 1 do
      for j = 0, n - 1 do
        for k = 0, n - 1 do
          c[i][j][k] = (c[i][j][k] * 3 + round) % 1000
        end
      end
    end
    for i = 0, n - 1 do
      for j = 0, n - 1 do
        for k = 0, n - 1 do
          c[i][j][k] = c[i][j][k] + bump(k)
        end
      end
    end
    for i = 0, n - 1 do
      total = (total + c[i][(i * 7 + round) % n][(i * 3) % n]) % 1000003
    end
  end
  return total
end
print(work(24, 3))
